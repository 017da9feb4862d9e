#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/KeysetReader.h"
#include "store/PreparedStatement.h"
#include "store/SqlTable.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Every row of a table with a primary key that meets a condition, read in
// key order a window at a time on a worker's connection, each window from
// the last key of the one before: a batch goes through a million rows
// holding one window.
class KeyWindowScan {
public:
    // `columns`, the key's among them, must outlive the scan.
    KeyWindowScan(st_mysql* worker, const QString& tableName, const std::vector<ColumnInfo>& columns,
                  QByteArray condition, std::vector<SqlParameter> parameters, int windowSize);

    // How many rows meet the condition.
    qint64 count();
    // The next window of rows; empty once every row is read.
    std::vector<Record> next();
    Record keyOf(const Record& row) const { return reader_.keyOf(row); }

private:
    SqlTable table_;
    QByteArray condition_;
    std::vector<SqlParameter> parameters_;
    KeysetReader reader_;
    int windowSize_;
    Record lastKey_;
    bool ended_ = false;
};
