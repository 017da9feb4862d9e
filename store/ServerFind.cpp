#include "store/ServerFind.h"

#include "store/RecordShape.h"

#include <memory>

ServerFind::ServerFind(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns,
                       ParallelScan* scan)
    : table_(connection, tableName, columns), scan_(scan)
{
}

std::optional<Record> ServerFind::find(const QString& text, const std::vector<int>& searched, const Record* from,
                                       TextSearch::Direction direction, const ContentSearch* content)
{
    std::vector<ColumnInfo> searchedColumns;
    for (int column : searched)
        searchedColumns.push_back(table_.columns()[size_t(column)]);
    const bool backward = direction == TextSearch::Direction::Backward;
    if (scan_) {
        const std::vector<qint64> bounds = scan_->boundsFor(table_);
        if (!bounds.empty()) {
            // Each piece would pay for the ways of checking a text it does
            // not take: the count tells the one to take, once.
            std::optional<ContentSearch> counted;
            if (content) {
                counted = *content;
                counted->countFound(table_.connection());
            }
            std::vector<SqlParameter> patterns;
            const QByteArray matches = matchCondition(searchedColumns, text, counted ? &*counted : nullptr, patterns);
            if (std::optional<std::optional<Record>> found = findInPieces(bounds, matches, patterns, from, backward))
                return *found;
        }
    }
    std::vector<SqlParameter> patterns;
    const QByteArray matches = matchCondition(searchedColumns, text, content, patterns);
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

QByteArray ServerFind::matchCondition(const std::vector<ColumnInfo>& searchedColumns, const QString& text,
                                      const ContentSearch* content, std::vector<SqlParameter>& patterns) const
{
    QByteArray matches = SqlTable::containsCondition(searchedColumns, text, patterns);
    if (content)
        matches = "(" + matches + " OR " + content->condition(table_.quotedName(), patterns) + ")";
    return matches;
}

std::optional<std::optional<Record>> ServerFind::findInPieces(const std::vector<qint64>& bounds,
                                                              const QByteArray& matches,
                                                              const std::vector<SqlParameter>& patterns,
                                                              const Record* from, bool backward)
{
    bool numeric = true;
    const qint64 fromKey = from ? table_.keyOrder().keyOf(*from).front().bytes.toLongLong(&numeric) : 0;
    if (!numeric)
        return std::nullopt;
    // The pieces go to the workers' threads, which may end after this
    // call: what they read with is their own.
    const auto columns = std::make_shared<const std::vector<ColumnInfo>>(table_.columns());
    const QString tableName = table_.tableName();
    const QByteArray selected = table_.readColumnList();
    std::vector<ParallelScan::Piece> pieces;
    const auto addPiece = [&](size_t piece, const char* op, bool above) {
        if (from && !ParallelScan::pieceReaches(bounds, piece, fromKey, above))
            return;
        SqlStatement statement{{}, patterns};
        QByteArray condition = matches;
        const QByteArray range = ParallelScan::pieceCondition(table_, bounds, piece, statement.values);
        if (!range.isEmpty())
            condition += " AND " + range;
        statement.text = table_.firstWhere(selected, condition, op, from, backward, statement.values);
        pieces.push_back([columns, tableName, statement](st_mysql* worker) {
            return SqlTable(worker, tableName, *columns).query(statement);
        });
    };
    // The pieces in the order the search meets them: those after `from` (before it,
    // backwards), then round from the other end up to `from` itself.
    const size_t count = bounds.size() + 1;
    const auto inOrder = [&](const char* op, bool above) {
        for (size_t i = 0; i < count; ++i)
            addPiece(backward ? count - 1 - i : i, op, above);
    };
    if (!from) {
        inOrder(nullptr, false);
    } else {
        inOrder(backward ? "<" : ">", !backward);
        inOrder(backward ? ">=" : "<=", backward);
    }
    std::optional<std::vector<Record>> rows = scan_->read(std::move(pieces), 1);
    if (!rows)
        return std::nullopt;
    if (rows->empty())
        return std::optional<Record>();
    return std::optional<Record>(RecordShape(table_.columns()).widened(std::move(rows->front())));
}

std::optional<Record> ServerFind::firstRow(const SqlStatement& statement)
{
    std::vector<Record> rows = table_.query(statement);
    if (rows.empty())
        return std::nullopt;
    return RecordShape(table_.columns()).widened(std::move(rows.front()));
}
