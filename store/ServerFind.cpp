#include "store/ServerFind.h"

#include "store/PreparedStatement.h"
#include "store/ReadColumns.h"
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
    std::vector<SqlParameter> parameters;
    if (!from)
        return firstRow(firstMatch(matches, patterns, nullptr, nullptr, backward, readColumnList(columns_), parameters),
                        parameters);
    // After the current row to the end, then round from the start up to the
    // current row itself: together one pass over every row.
    const char* ahead = backward ? "<" : ">";
    const char* round = backward ? ">=" : "<=";
    if (order_.keyColumnCount() > 1) {
        const QByteArray columns = readColumnList(columns_);
        if (std::optional<Record> found =
                firstRow(firstMatch(matches, patterns, ahead, from, backward, columns, parameters), parameters))
            return found;
        parameters.clear();
        return firstRow(firstMatch(matches, patterns, round, from, backward, columns, parameters), parameters);
    }
    // One statement for both, and the row found with them: the server looks
    // round the end only when nothing lies ahead, and reads the row by the
    // key it found.
    const QByteArray key = order_.keyColumnList();
    const QByteArray first = firstMatch(matches, patterns, ahead, from, backward, key, parameters);
    const QByteArray second = firstMatch(matches, patterns, round, from, backward, key, parameters);
    return firstRow("SELECT " + readColumnList(columns_) + " FROM " + quotedTable_ + " WHERE " + key +
                        " = COALESCE((" + first + "), (" + second + "))",
                    parameters);
}

QByteArray ServerFind::firstMatch(const QByteArray& matches, const std::vector<SqlParameter>& patterns, const char* op,
                                  const Record* from, bool backward, const QByteArray& selected,
                                  std::vector<SqlParameter>& parameters) const
{
    parameters.insert(parameters.end(), patterns.begin(), patterns.end());
    QByteArray sql = "SELECT " + selected + " FROM " + quotedTable_ + " WHERE " + matches;
    if (from)
        sql += " AND " + order_.comparison(op, *from, parameters);
    return sql + order_.orderBy(backward) + " LIMIT 1";
}

std::optional<Record> ServerFind::firstRow(const QByteArray& sql, const std::vector<SqlParameter>& parameters)
{
    std::vector<Record> rows = connection_.read(sql, parameters);
    if (rows.empty())
        return std::nullopt;
    return RecordShape(columns_).widened(std::move(rows.front()));
}
