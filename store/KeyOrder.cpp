/*
 * Turns the primary key of a column list into SQL fragments and picks key values out of rows. The
 * constructor notes where the key columns stand, and the methods here walk them in that same
 * order, so values, placeholders and sorting line up.
 */
#include "store/KeyOrder.h"

#include "store/SqlText.h"

#include <QByteArrayList>

// The column list is held by reference and must outlive this object.
KeyOrder::KeyOrder(const std::vector<ColumnInfo>& columns) : columns_(columns)
{
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].isPrimaryKey)
            keyColumns_.push_back(i);
}

Record KeyOrder::keyOf(const Record& row) const
{
    Record key;
    key.reserve(keyColumns_.size());
    for (size_t column : keyColumns_)
        key.push_back(row[column]);
    return key;
}

QByteArray KeyOrder::comparison(const char* op, const Record& key, std::vector<SqlParameter>& parameters) const
{
    QByteArrayList placeholders;
    for (size_t i = 0; i < keyColumns_.size(); ++i) {
        placeholders << "?";
        // `key` is indexed by key position, as keyOf() returns it, not by table column.
        parameters.push_back({key[i], columns_[keyColumns_[i]].isBinary()});
    }
    return "(" + keyColumnList() + ") " + op + " (" + placeholders.join(", ") + ")";
}

QByteArray KeyOrder::keyColumnList() const
{
    QByteArrayList names;
    for (size_t column : keyColumns_)
        names << quotedIdentifier(columns_[column].name);
    return names.join(", ");
}

QByteArray KeyOrder::orderBy(bool descending) const
{
    QByteArrayList names;
    for (size_t column : keyColumns_)
        names << quotedIdentifier(columns_[column].name) + (descending ? " DESC" : "");
    return " ORDER BY " + names.join(", ");
}
