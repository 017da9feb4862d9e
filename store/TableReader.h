#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/DbConnection.h"

#include <QStringList>

#include <functional>
#include <vector>

// Tells what a table's columns are (as the connection's session described
// the table) and reads, for a table without a primary key,
// every row, streaming rows from the server straight into records so that
// the data is held in memory only once. Every column is read except large
// objects the caller does not ask for: those cells are kept on the server.
class TableReader {
public:
    using ColumnCheck = std::function<void(const std::vector<ColumnInfo>&)>;

    TableReader(DbConnection& connection, QString tableName);

    // `checkColumns` sees every column of the table and runs before any row is
    // read; an error it raises stops the read. `largeObjectsRead` names the
    // large objects read whole.
    std::vector<ColumnInfo> readColumns(const ColumnCheck& checkColumns, const QStringList& largeObjectsRead);
    // Every row, in no particular order; `columns` as readColumns() gave them.
    // `noticeChanges`: raises TableChanged when the rows' columns are no
    // longer `columns`, or one of them is gone.
    std::vector<Record> readRows(const std::vector<ColumnInfo>& columns, bool noticeChanges = false);

private:
    DbConnection& connection_;
    QString tableName_;
};
