#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/DbConnection.h"
#include "store/PreparedStatement.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <vector>

// Names in SQL text always come from the server's own metadata or from the
// program; they are still quoted, with any backquote doubled.
inline QByteArray quotedIdentifier(const QString& name)
{
    QByteArray utf8 = name.toUtf8();
    utf8.replace('`', "``");
    return '`' + utf8 + '`';
}

// Whether rows of the table are found by a primary key.
bool hasPrimaryKey(const std::vector<ColumnInfo>& columns);

// A statement and the values bound to its placeholders, in their order.
struct SqlStatement {
    QByteArray text;
    std::vector<SqlParameter> values;
};

// The order of a table's primary key, and the key as SQL text: a composite
// key is compared as a row, (a, b) > (?, ?), so that a read can start from
// any key without counting the rows before it.
class KeyOrder {
public:
    explicit KeyOrder(const std::vector<ColumnInfo>& columns);

    size_t keyColumnCount() const { return keyColumns_.size(); }
    // The key values of a row of every column, in key order.
    Record keyOf(const Record& row) const;
    // Below zero when key `a` comes before key `b`, zero when equal. Numbers
    // compare as numbers; other values by their bytes, which for text is the
    // server's order only under a binary collation.
    int compare(const Record& a, const Record& b) const;
    // "(a, b) <op> (?, ?)", the key's values appended to `parameters`.
    QByteArray comparison(const char* op, const Record& key, std::vector<SqlParameter>& parameters) const;
    // "a, b": the key's columns, for a select list.
    QByteArray keyColumnList() const;
    // " ORDER BY a, b", or the reverse.
    QByteArray orderBy(bool descending) const;

private:
    const std::vector<ColumnInfo>& columns_;
    std::vector<size_t> keyColumns_;
};

// One table as this program talks to it in SQL: the statements the record
// engine, the list and the batches send about the table's rows are built
// here, and run through query() or write(), which bind their values; callers
// add only conditions of their own (a selection, a text search). On the program's connection a statement
// stays prepared (DbConnection's statement cache) until the connection is
// replaced; on a worker's connection, which lives for one batch, it is
// prepared for the one run.
class SqlTable {
public:
    // `columns` as the table reader reported them; they must outlive the table.
    SqlTable(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns);
    SqlTable(st_mysql* worker, const QString& tableName, const std::vector<ColumnInfo>& columns);

    const QString& tableName() const { return tableName_; }
    const QByteArray& quotedName() const { return quotedName_; }
    const std::vector<ColumnInfo>& columns() const { return columns_; }
    const KeyOrder& keyOrder() const { return order_; }
    // The program's connection; raises the closed-dataset error on a worker's table.
    DbConnection& connection() const;

    // Runs a read: once more on a new connection when the program's
    // connection broke before any answer. `check` sees the statement's
    // result before its rows are read, as DbConnection::read() runs it.
    std::vector<Record> query(const SqlStatement& statement, const DbConnection::ResultCheck& check = {}) const;
    // Runs a change on the program's connection, once, whatever becomes of
    // the connection.
    WriteOutcome write(const SqlStatement& statement) const;

    // ---- reads ---------------------------------------------------------------

    // The columns a read of rows names, in the table's order: every column but
    // the large objects left on the server. Those are not named at all: naming
    // one in any expression, even IS NULL, makes InnoDB read every stored value.
    QByteArray readColumnList() const;
    // The quoted names of `columns`, for a select list.
    QByteArray columnList(const std::vector<size_t>& columns) const;
    // "SELECT <selected> FROM <table>".
    QByteArray selectFrom(const QByteArray& selected) const;
    // Every row, the columns readColumnList() names; no value to bind.
    QByteArray selectEveryRow() const;
    // "SELECT COUNT(*)" of the rows for which `condition` holds (empty: every row).
    QByteArray countRows(const QByteArray& condition) const;
    // The server's estimate of the table's rows, which reads no row; the
    // table's name is appended to `parameters`.
    QByteArray estimatedRowCount(std::vector<SqlParameter>& parameters) const;
    // The number of rows for which `condition` holds, counted while that
    // estimate is below `limit`; NULL for a larger table.
    QByteArray countWhileFewer(qint64 limit, const SqlStatement& condition, std::vector<SqlParameter>& parameters) const;

    // The " WHERE ..." that finds the row `original` on the server: by primary key
    // when the table has one; otherwise by every column that can be compared,
    // NULL-safe, and never more than one of several identical rows. Appends the
    // values it compares with to `parameters`.
    QByteArray rowMatch(const Record& original, std::vector<SqlParameter>& parameters) const;
    // `selected` of the row `original` matches: one row at most.
    SqlStatement selectOfRow(const QByteArray& selected, const Record& original) const;
    // The value of `column` in the row `original` matches, or its size in bytes.
    SqlStatement valueOfRow(int column, const Record& original) const;
    SqlStatement sizeOfRow(int column, const Record& original) const;
    // `pieceBytes` bytes of the value of `column` from a position in bytes,
    // of the row with a key: the position, then the key, are bound at each run.
    QByteArray pieceOfValueByKey(int column, qint64 pieceBytes) const;

    // One part of a read in key order: from `key` (compared with `op`), or
    // from the start or (`descending`) the end; `count` rows at most.
    struct KeyRange {
        const char* op = nullptr;
        const Record* key = nullptr;
        bool descending = false;
        int count = 0;
    };
    // What narrows and widens every read in key order: only the rows for
    // which `condition` holds (empty: every row), and one more value per
    // row, `extra`, after the table's columns (empty: none).
    struct KeysetSelection {
        QByteArray condition;
        std::vector<SqlParameter> conditionValues;
        QByteArray extra;
        std::vector<SqlParameter> extraValues;
    };
    // The rows of `range` in the order read; the number of rows is a value
    // too, so that one statement serves every window size and stays
    // prepared. `tag`: a first column that tells the statement's rows from
    // others' in a union.
    QByteArray selectInKeyOrder(const KeysetSelection& selection, const KeyRange& range,
                                std::vector<SqlParameter>& parameters, const QByteArray& tag = {}) const;
    // The tagged `parts` together, the rows in key order.
    QByteArray unionInKeyOrder(const QByteArrayList& parts) const;
    // The tagged `parts` together with the values of `also`, ordered by part, then key.
    QByteArray unionByPart(const QByteArrayList& parts, const QByteArrayList& also) const;

    // "(a LIKE ? OR b LIKE ?)": true for a row holding `text` in any of
    // `columns`, letter case and accents ignored; the pattern is appended to
    // `parameters` once for each column.
    static QByteArray containsCondition(const std::vector<ColumnInfo>& columns, const QString& text,
                                        std::vector<SqlParameter>& parameters);
    // `selected` of the first row in key order, or backwards, for which
    // `condition` holds, after `from` when given (compared with `op`).
    QByteArray firstWhere(const QByteArray& selected, const QByteArray& condition, const char* op, const Record* from,
                          bool backward, std::vector<SqlParameter>& parameters) const;
    // The rows whose key is the value of `keyQuery`, else of `otherwise`.
    QByteArray selectByKeyOf(const QByteArray& keyQuery, const QByteArray& otherwise) const;

    // ---- changes -------------------------------------------------------------

    // The columns of `values` that differ from `original`: the ones an update sets.
    static std::vector<size_t> changedColumns(const Record& original, const Record& values);
    // Of `changed`, the ones whose value as read is in memory and can be compared;
    // a value left on the server was never seen here.
    std::vector<size_t> comparableColumns(const Record& original, const std::vector<size_t>& changed) const;

    // Whether the server gives back, with RETURNING, the row an INSERT stored.
    bool insertReturnsRows() const;
    // "INSERT INTO t (a, b) VALUES (?, ?)" of `columns`.
    QByteArray insertInto(const std::vector<size_t>& columns) const;
    // The columns of `values` that hold a value, so the server fills in its
    // defaults; with `returning`, those columns of the row stored come back.
    SqlStatement insert(const Record& values, const std::vector<size_t>& returning = {}) const;
    // The " WHERE ..." that finds a row just inserted with `located`'s values:
    // by the value the server generated, a key sent, or the values sent;
    // empty when nothing can find it. Puts the generated value into `located`.
    QByteArray insertedRowMatch(Record& located, quint64 insertId, std::vector<SqlParameter>& parameters) const;

    // How far an update requires the changed columns to be as this user knew them.
    enum class Guard { None, AsRead, AsReadOrAsNew };
    // Sets the columns of `values` that differ from `original` on the row
    // `original` identifies, while `guard` holds for those that can be compared.
    SqlStatement update(const Record& original, const Record& values, Guard guard) const;
    // For each of `compared`, whether the row `original` identifies holds
    // its value in `original` or in `values`: 1 or 0, never NULL.
    SqlStatement holdsEither(const Record& original, const Record& values, const std::vector<size_t>& compared) const;
    SqlStatement remove(const Record& original) const;

private:
    SqlParameter parameter(size_t column, const CellValue& value) const;
    // A test, true or false and never NULL, that the server's value of
    // `column` equals one of `accepted`.
    QByteArray holdsOneOf(size_t column, const std::vector<CellValue>& accepted,
                          std::vector<SqlParameter>& parameters) const;

    DbConnection* connection_ = nullptr;
    st_mysql* worker_ = nullptr;
    QString tableName_;
    QByteArray quotedName_;
    const std::vector<ColumnInfo>& columns_;
    KeyOrder order_;
};
