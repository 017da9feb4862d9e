/*
 * Counts and walks the rows that meet one condition; the walk's place is lastKey_ and ended_,
 * which counting leaves alone.
 */
#include "store/KeyWindowScan.h"

KeyWindowScan::KeyWindowScan(st_mysql* worker, const QString& tableName, const std::vector<ColumnInfo>& columns,
                             QByteArray condition, std::vector<SqlParameter> parameters, int windowSize)
    : table_(worker, tableName, columns), condition_(std::move(condition)),
      parameters_(std::move(parameters)), reader_(worker, tableName, columns), windowSize_(windowSize)
{
    reader_.setCondition(condition_, parameters_);
}

qint64 KeyWindowScan::count()
{
    const std::vector<Record> rows = table_.query({table_.countRows(condition_), parameters_});
    return rows.empty() ? 0 : rows.front().front().bytes.toLongLong();
}

std::vector<Record> KeyWindowScan::next()
{
    if (ended_)
        return {};
    std::vector<Record> rows = lastKey_.empty() ? reader_.first(windowSize_) : reader_.after(lastKey_, windowSize_);
    // A short window is the last one: 250 rows in windows of 100 come as 100, 100 and 50, while
    // 200 rows take a third, empty read to end.
    ended_ = int(rows.size()) < windowSize_;
    if (!rows.empty())
        lastKey_ = reader_.keyOf(rows.back());
    return rows;
}
