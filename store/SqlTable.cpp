/*
 * Runs a table's statements and supplies the SQL fragments that locate its rows, by primary key or
 * by whole contents. KeyOrder collects the positions of the key columns once, and its comparisons,
 * column lists and sort clauses all walk that one list, so they agree on column order. SqlTable
 * holds either the program's connection or a worker's handle, and the constructor used decides
 * which path a read takes. Fragments append their values to the caller's parameters as they write
 * placeholders, so they must be built in the order they appear in the statement.
 */
#include "store/SqlTable.h"

#include "store/StoreErrors.h"

namespace {

// Values arrive as text, so the column's kind decides how they compare: as integers 9 comes before
// 10, while as bytes "10" would come before "9".
int compareValues(ColumnKind kind, const QByteArray& a, const QByteArray& b)
{
    switch (kind) {
    case ColumnKind::SmallInt:
    case ColumnKind::Word:
    case ColumnKind::Integer:
    case ColumnKind::LargeInt: {
        bool signedA = false;
        bool signedB = false;
        const qint64 x = a.toLongLong(&signedA);
        const qint64 y = b.toLongLong(&signedB);
        // Both must fit: for 9223372036854775808 against 5 the first conversion fails, so both are
        // read again as unsigned and compare as 1.
        if (signedA && signedB)
            return x < y ? -1 : x > y ? 1 : 0;
        // Past qint64: an unsigned BIGINT.
        const quint64 ux = a.toULongLong();
        const quint64 uy = b.toULongLong();
        return ux < uy ? -1 : ux > uy ? 1 : 0;
    }
    case ColumnKind::Float:
    case ColumnKind::BCD: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    default:
        return a.compare(b);
    }
}

}

bool hasPrimaryKey(const std::vector<ColumnInfo>& columns)
{
    for (const ColumnInfo& column : columns)
        if (column.isPrimaryKey)
            return true;
    return false;
}

// ---- the key order ----------------------------------------------------------

KeyOrder::KeyOrder(const std::vector<ColumnInfo>& columns) : columns_(columns)
{
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].isPrimaryKey)
            keyColumns_.push_back(i);
}

// Positions are those of the table's columns, so `row` needs an entry for each column, not just
// the key's.
Record KeyOrder::keyOf(const Record& row) const
{
    Record key;
    key.reserve(keyColumns_.size());
    for (size_t column : keyColumns_)
        key.push_back(row[column]);
    return key;
}

int KeyOrder::compare(const Record& a, const Record& b) const
{
    // Takes keys as keyOf() returns them, indexed by key position. The first difference decides:
    // (2, 9) against (2, 10) ties on 2, then gives -1.
    for (size_t i = 0; i < keyColumns_.size(); ++i) {
        const int order = compareValues(columns_[keyColumns_[i]].kind, a[i].bytes, b[i].bytes);
        if (order != 0)
            return order;
    }
    return 0;
}

// `op` goes into the SQL as it stands and must be an operator, never outside text.
QByteArray KeyOrder::comparison(const char* op, const Record& key, std::vector<SqlParameter>& parameters) const
{
    QByteArrayList placeholders;
    for (size_t i = 0; i < keyColumns_.size(); ++i) {
        placeholders << "?";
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
    // DESC applies to one column only, so reversing a composite key means repeating it after each
    // name.
    for (size_t column : keyColumns_)
        names << quotedIdentifier(columns_[column].name) + (descending ? " DESC" : "");
    return " ORDER BY " + names.join(", ");
}

// ---- the table --------------------------------------------------------------

SqlTable::SqlTable(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns)
    : connection_(&connection), tableName_(tableName), quotedName_(quotedIdentifier(tableName)), columns_(columns),
      order_(columns)
{
}

SqlTable::SqlTable(st_mysql* worker, const QString& tableName, const std::vector<ColumnInfo>& columns)
    : worker_(worker), tableName_(tableName), quotedName_(quotedIdentifier(tableName)), columns_(columns),
      order_(columns)
{
}

DbConnection& SqlTable::connection() const
{
    // write() passes through here, so a change attempted on a worker's table throws before
    // anything is sent.
    if (!connection_)
        throw StoreErrors::closedDataset();
    return *connection_;
}

std::vector<Record> SqlTable::query(const SqlStatement& statement, const DbConnection::ResultCheck& check) const
{
    if (connection_)
        return connection_->read(statement.text, statement.values, check);
    PreparedStatement once(worker_, statement.text);
    once.execute(statement.values);
    if (check)
        check(once);
    return once.fetchAll();
}

WriteOutcome SqlTable::write(const SqlStatement& statement) const
{
    return connection().write(statement.text, statement.values);
}

SqlParameter SqlTable::parameter(size_t column, const CellValue& value) const
{
    return {value, columns_[column].isBinary()};
}

QByteArray SqlTable::rowMatch(const Record& original, std::vector<SqlParameter>& parameters) const
{
    const bool byKey = order_.keyColumnCount() > 0;
    QByteArrayList conditions;
    for (size_t i = 0; i < columns_.size(); ++i) {
        const ColumnInfo& column = columns_[i];
        // `original` is indexed by table position in both modes, even though keyed matching reads
        // only its key values.
        if (byKey ? !column.isPrimaryKey : column.isLargeObject())
            continue;
        // With plain =, a NULL in a keyless row would match nothing; <=> treats two NULLs as
        // equal.
        conditions << quotedIdentifier(column.name) + (byKey ? " = ?" : " <=> ?");
        parameters.push_back(parameter(i, original[i]));
    }
    return " WHERE " + conditions.join(" AND ") + (byKey ? "" : " LIMIT 1");
}
