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

// Reads every column of every row of a table, streaming rows from the server
// straight into records so that the data is held in memory only once.
class TableReader {
public:
    using ColumnCheck = std::function<void(const std::vector<ColumnInfo>&)>;

    TableReader(DbConnection& connection, QString tableName);

    // `checkColumns` runs before any row is read; an error it raises stops the read.
    TableContents readAll(const ColumnCheck& checkColumns);

private:
    QStringList primaryKeyColumns();
    static std::vector<ColumnInfo> columnsOf(MYSQL_RES* result, const QStringList& keyNames);

    DbConnection& connection_;
    QString tableName_;
};
