#include "store/ServerFind.h"

#include "store/PreparedStatement.h"
#include "store/SqlText.h"

#include <QByteArrayList>

QByteArray containsPattern(const QString& text)
{
    // '!' rather than the usual backslash: what a backslash in SQL text
    // means depends on the server's SQL mode, and '!' means one thing in every mode.
    QByteArray pattern = "%";
    for (char byte : text.toUtf8()) {
        if (byte == '%' || byte == '_' || byte == '!')
            pattern += '!';
        pattern += byte;
    }
    return pattern + '%';
}

QByteArray containsCondition(const QStringList& columnNames, const QString& text,
                             std::vector<SqlParameter>& parameters)
{
    // Each column is compared under one case- and accent-blind Unicode
    // collation, whatever its own: a latin1 or binary-collated column finds
    // what a utf8mb4_general_ci one does.
    QByteArrayList conditions;
    const QByteArray pattern = containsPattern(text);
    for (const QString& name : columnNames) {
        conditions << "CONVERT(" + quotedIdentifier(name) + " USING utf8mb4) COLLATE utf8mb4_unicode_ci LIKE ? ESCAPE '!'";
        parameters.push_back({CellValue::of(pattern), false});
    }
    return "(" + conditions.join(" OR ") + ")";
}

ServerFind::ServerFind(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns)
    : connection_(connection), quotedTable_(quotedIdentifier(tableName)), columns_(columns), order_(columns)
{
}

std::optional<Record> ServerFind::find(const QString& text, const std::vector<int>& searched, const Record* from,
                                       TextSearch::Direction direction, const ContentSearch* content)
{
    QStringList names;
    for (int column : searched)
        names << columns_[size_t(column)].name;
    std::vector<SqlParameter> patterns;
    QByteArray matches = containsCondition(names, text, patterns);
    if (content)
        matches = "(" + matches + " OR " + content->condition(quotedTable_, patterns) + ")";
    const bool backward = direction == TextSearch::Direction::Backward;
    if (!from)
        return firstMatch(matches, patterns, nullptr, nullptr, backward);
    // After the current row to the end, then round from the start up to the
    // current row itself: together one pass over every row.
    if (std::optional<Record> found = firstMatch(matches, patterns, backward ? "<" : ">", from, backward))
        return found;
    return firstMatch(matches, patterns, backward ? ">=" : "<=", from, backward);
}

std::optional<Record> ServerFind::firstMatch(const QByteArray& matches, const std::vector<SqlParameter>& patterns,
                                             const char* op, const Record* from, bool backward)
{
    std::vector<SqlParameter> parameters = patterns;
    QByteArray sql = "SELECT " + order_.keyColumnList() + " FROM " + quotedTable_ + " WHERE " + matches;
    if (from)
        sql += " AND " + order_.comparison(op, *from, parameters);
    sql += order_.orderBy(backward) + " LIMIT 1";

    connection_.ensureAlive();
    PreparedStatement statement(connection_.handle(), sql);
    statement.execute(parameters);
    std::vector<Record> rows = statement.fetchAll();
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}
