#include "store/KeysetReader.h"

#include "store/PreparedStatement.h"
#include "store/ReadColumns.h"
#include "store/SqlText.h"

#include <QByteArrayList>

#include <algorithm>

KeysetReader::KeysetReader(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns)
    : connection_(&connection), quotedTable_(quotedIdentifier(tableName)), columns_(columns), order_(columns)
{
}

KeysetReader::KeysetReader(st_mysql* worker, const QString& tableName, const std::vector<ColumnInfo>& columns)
    : worker_(worker), quotedTable_(quotedIdentifier(tableName)), columns_(columns), order_(columns)
{
}

st_mysql* KeysetReader::handle()
{
    if (!connection_)
        return worker_;
    connection_->ensureAlive();
    return connection_->handle();
}

void KeysetReader::setCondition(QByteArray condition, std::vector<SqlParameter> parameters)
{
    condition_ = std::move(condition);
    conditionParameters_ = std::move(parameters);
}

std::vector<Record> KeysetReader::first(int count)
{
    return read(nullptr, nullptr, false, count);
}

std::vector<Record> KeysetReader::last(int count)
{
    return read(nullptr, nullptr, true, count);
}

std::vector<Record> KeysetReader::after(const Record& key, int count)
{
    return read(">", &key, false, count);
}

std::vector<Record> KeysetReader::before(const Record& key, int count)
{
    return read("<", &key, true, count);
}

std::vector<Record> KeysetReader::from(const Record& key, int count)
{
    return read(">=", &key, false, count);
}

std::vector<Record> KeysetReader::read(const char* op, const Record* key, bool descending, int count)
{
    std::vector<SqlParameter> parameters = conditionParameters_;
    QByteArrayList conditions;
    if (!condition_.isEmpty())
        conditions << condition_;
    if (key)
        conditions << order_.comparison(op, *key, parameters);
    QByteArray sql = "SELECT " + readColumnList(columns_) + " FROM " + quotedTable_;
    if (!conditions.isEmpty())
        sql += " WHERE " + conditions.join(" AND ");
    sql += order_.orderBy(descending) + " LIMIT " + QByteArray::number(std::max(count, 1));

    PreparedStatement statement(handle(), sql);
    statement.execute(parameters);
    std::vector<Record> rows = statement.fetchAll();
    const RecordShape shape(columns_);
    for (Record& row : rows)
        row = shape.widened(std::move(row));
    if (descending)
        std::reverse(rows.begin(), rows.end());
    return rows;
}
