#include "store/KeyWindowScan.h"

#include "store/SqlText.h"

KeyWindowScan::KeyWindowScan(st_mysql* worker, const QString& tableName, const std::vector<ColumnInfo>& columns,
                             QByteArray condition, std::vector<SqlParameter> parameters, int windowSize)
    : worker_(worker), quotedTable_(quotedIdentifier(tableName)), condition_(std::move(condition)),
      parameters_(std::move(parameters)), reader_(worker, tableName, columns), windowSize_(windowSize)
{
    reader_.setCondition(condition_, parameters_);
}

qint64 KeyWindowScan::count()
{
    PreparedStatement statement(worker_, "SELECT COUNT(*) FROM " + quotedTable_ +
                                             (condition_.isEmpty() ? QByteArray() : " WHERE " + condition_));
    statement.execute(parameters_);
    const std::vector<Record> rows = statement.fetchAll();
    return rows.empty() ? 0 : rows.front().front().bytes.toLongLong();
}

std::vector<Record> KeyWindowScan::next()
{
    if (ended_)
        return {};
    std::vector<Record> rows = lastKey_.empty() ? reader_.first(windowSize_) : reader_.after(lastKey_, windowSize_);
    ended_ = int(rows.size()) < windowSize_;
    if (!rows.empty())
        lastKey_ = reader_.keyOf(rows.back());
    return rows;
}
