#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/DbConnection.h"
#include "store/KeyOrder.h"

#include <vector>

// Reads the rows of a table with a primary key in key order, a window at a
// time. Every read starts from a key value, or from either end, and never
// skips rows by counting them (no OFFSET), so reading near the end of a large
// table costs what reading near its start does. Rows come back in key order
// whichever way a read goes.
class KeysetReader {
public:
    // `columns` as the table reader reported them; they must outlive the reader.
    KeysetReader(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns);
    // The same on a worker's connection of its own (WorkerTransfer).
    KeysetReader(st_mysql* worker, const QString& tableName, const std::vector<ColumnInfo>& columns);

    std::vector<Record> first(int count);
    std::vector<Record> last(int count);
    // The rows whose keys come after (before) `key`.
    std::vector<Record> after(const Record& key, int count);
    std::vector<Record> before(const Record& key, int count);
    // The row with `key`, when there is one, and the rows after it.
    std::vector<Record> from(const Record& key, int count);

    Record keyOf(const Record& row) const { return order_.keyOf(row); }

    // Reads only the rows for which `condition`, SQL with placeholders for
    // `parameters`, holds; empty: every row.
    void setCondition(QByteArray condition, std::vector<SqlParameter> parameters);

private:
    std::vector<Record> read(const char* op, const Record* key, bool descending, int count);

    // The connection read through: the program's, checked before each
    // read, or a worker's.
    st_mysql* handle();

    DbConnection* connection_ = nullptr;
    st_mysql* worker_ = nullptr;
    QByteArray quotedTable_;
    const std::vector<ColumnInfo>& columns_;
    KeyOrder order_;
    QByteArray condition_;
    std::vector<SqlParameter> conditionParameters_;
};
