#include "store/ServerFind.h"

#include "store/RecordShape.h"

ServerFind::ServerFind(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns)
    : table_(connection, tableName, columns)
{
}

std::optional<Record> ServerFind::find(const QString& text, const std::vector<int>& searched, const Record* from,
                                       TextSearch::Direction direction, const ContentSearch* content)
{
    std::vector<ColumnInfo> searchedColumns;
    for (int column : searched)
        searchedColumns.push_back(table_.columns()[size_t(column)]);
    std::vector<SqlParameter> patterns;
    QByteArray matches = SqlTable::containsCondition(searchedColumns, text, patterns);
    if (content)
        matches = "(" + matches + " OR " + content->condition(table_.quotedName(), patterns) + ")";
    const bool backward = direction == TextSearch::Direction::Backward;
    // The first match on one side of `from`, `selected` of it.
    const auto firstMatch = [&](const QByteArray& selected, const char* op, const Record* after,
                                std::vector<SqlParameter>& parameters) {
        parameters.insert(parameters.end(), patterns.begin(), patterns.end());
        return table_.firstWhere(selected, matches, op, after, backward, parameters);
    };
    const QByteArray columns = table_.readColumnList();
    SqlStatement statement;
    if (!from) {
        statement.text = firstMatch(columns, nullptr, nullptr, statement.values);
        return firstRow(statement);
    }
    // After the current row to the end, then round from the start up to the
    // current row itself: together one pass over every row.
    const char* ahead = backward ? "<" : ">";
    const char* round = backward ? ">=" : "<=";
    if (table_.keyOrder().keyColumnCount() > 1) {
        statement.text = firstMatch(columns, ahead, from, statement.values);
        if (std::optional<Record> found = firstRow(statement))
            return found;
        statement = {};
        statement.text = firstMatch(columns, round, from, statement.values);
        return firstRow(statement);
    }
    // One statement for both, and the row found with them: the server looks
    // round the end only when nothing lies ahead, and reads the row by the
    // key it found.
    const QByteArray key = table_.keyOrder().keyColumnList();
    const QByteArray first = firstMatch(key, ahead, from, statement.values);
    const QByteArray second = firstMatch(key, round, from, statement.values);
    statement.text = table_.selectByKeyOf(first, second);
    return firstRow(statement);
}

std::optional<Record> ServerFind::firstRow(const SqlStatement& statement)
{
    std::vector<Record> rows = table_.query(statement);
    if (rows.empty())
        return std::nullopt;
    return RecordShape(table_.columns()).widened(std::move(rows.front()));
}
