#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/PreparedStatement.h"

#include <QByteArray>

#include <vector>

// The order of a table's primary key, as SQL text: a composite key is
// compared as a row, (a, b) > (?, ?), so that a read can start from any key
// without counting the rows before it.
class KeyOrder {
public:
    explicit KeyOrder(const std::vector<ColumnInfo>& columns);

    size_t keyColumnCount() const { return keyColumns_.size(); }
    // The key values of a row of every column, in key order.
    Record keyOf(const Record& row) const;
    // Below zero when key `a` comes before key `b`, zero when equal. Numbers
    // compare as numbers; other values by their bytes, which for text is the
    // server's order only under a binary collation.
    int compare(const Record& a, const Record& b) const;
    // "(a, b) <op> (?, ?)", the key's values appended to `parameters`.
    QByteArray comparison(const char* op, const Record& key, std::vector<SqlParameter>& parameters) const;
    // "a, b": the key's columns, for a select list.
    QByteArray keyColumnList() const;
    // " ORDER BY a, b", or the reverse.
    QByteArray orderBy(bool descending) const;

private:
    const std::vector<ColumnInfo>& columns_;
    std::vector<size_t> keyColumns_;
};
