#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/DbConnection.h"

#include <QStringList>

#include <functional>
#include <vector>

struct TableContents {
    std::vector<ColumnInfo> columns;
    std::vector<Record> rows;
};

// Reads every row of a table, streaming rows from the server straight into
// records so that the data is held in memory only once. Every column is read
// except large objects the caller does not ask for: those cells are kept on
// the server.
class TableReader {
public:
    using ColumnCheck = std::function<void(const std::vector<ColumnInfo>&)>;

    TableReader(DbConnection& connection, QString tableName);

    // `checkColumns` sees every column of the table and runs before any row is
    // read; an error it raises stops the read. `largeObjectsRead` names the
    // large objects read whole.
    TableContents readAll(const ColumnCheck& checkColumns, const QStringList& largeObjectsRead);

private:
    QStringList primaryKeyColumns();
    std::vector<ColumnInfo> tableColumns(const QStringList& keyNames, const QStringList& largeObjectsRead);
    QByteArray rowsStatement(const std::vector<ColumnInfo>& columns) const;

    DbConnection& connection_;
    QString tableName_;
};
