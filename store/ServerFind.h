#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/ContentSearch.h"
#include "store/DbConnection.h"
#include "store/ParallelScan.h"
#include "store/SqlTable.h"
#include "store/TextSearch.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Finds, on the server, the row that comes next in key order and holds a text
// in any of some columns, the way people type it: letter case and accents
// ignored ("accion" finds "Acción") whatever the columns' own collation. The
// text is a value of the statement, never SQL, and `%`, `_` and `\` in it
// match themselves. The table must have a primary key.
class ServerFind {
public:
    // `columns` as the table reader reported them; they must outlive the
    // finder. With `scan`, a large table is searched in pieces at once.
    ServerFind(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns,
               ParallelScan* scan = nullptr);

    // The first row after `from` (before it, backwards) with a match in any
    // of `searched`, going round the end once and ending with `from` itself;
    // with no `from`, the first (last) matching row. Nothing when no row
    // matches. With `content`, a row whose file's text holds the words typed
    // matches too. The row is read as the table reads its rows; on a table
    // whose key is one column, with one statement, or with one for the key's
    // ends and one for each piece of a table searched in pieces.
    std::optional<Record> find(const QString& text, const std::vector<int>& searched, const Record* from,
                               TextSearch::Direction direction, const ContentSearch* content = nullptr);

private:
    std::optional<Record> firstRow(const SqlStatement& statement);
    // True for a row holding `text` in one of `searchedColumns`, or with
    // `content`, in its file's text.
    QByteArray matchCondition(const std::vector<ColumnInfo>& searchedColumns, const QString& text,
                              const ContentSearch* content, std::vector<SqlParameter>& patterns) const;
    // The search in the pieces of `bounds`, in the order it meets them;
    // nothing when the workers failed.
    std::optional<std::optional<Record>> findInPieces(const std::vector<qint64>& bounds, const QByteArray& matches,
                                                      const std::vector<SqlParameter>& patterns, const Record* from,
                                                      bool backward);

    SqlTable table_;
    ParallelScan* scan_;
};
