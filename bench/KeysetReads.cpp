/*
 * Reads rows of documentos through the client library's prepared statements, with no layer of the
 * program in between. A KeysetReads object prepares its four statements once and runs them again
 * at each call, while bareServerFind prepares its own each time. Both end in readAll, which
 * returns one flat vector, row after row, and leaves the statement free to be executed again. Rows
 * are fetched straight off the connection without being stored first, so a result has to be read
 * to its end or freed before the connection takes another statement. An error at any step ends in
 * fail().
 */
#include "bench/KeysetReads.h"

#include "bench/Support.h"

#include <array>

namespace bench {

namespace {

// The trailing space matters, as the ORDER BY or WHERE clause is appended directly. Five columns
// mean that row r starts at element 5 * r of what readAll returns.
constexpr const char* shownColumns = "SELECT codigo, ficherodescripcion, ficherorutafisica, fechaalta, observacion "
                                     "FROM documentos ";

MysqlStatementHandle prepare(MYSQL* mysql, const QByteArray& sql)
{
    MysqlStatementHandle statement(mysql_stmt_init(mysql));
    if (!statement || mysql_stmt_prepare(statement.get(), sql.constData(), sql.size()))
        fail(QStringLiteral("prepare %1: %2").arg(QString::fromUtf8(sql), QString::fromUtf8(mysql_error(mysql))));
    return statement;
}

void check(MYSQL_STMT* statement, int rc, const char* what)
{
    if (rc)
        fail(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(mysql_stmt_error(statement))));
}

// The library keeps the address of `key` and reads it when the statement is executed, so the
// variable must outlive the execution; hence the reference rather than a value.
void bindKey(MYSQL_STMT* statement, unsigned long long& key)
{
    MYSQL_BIND bind{};
    bind.buffer_type = MYSQL_TYPE_LONGLONG;
    bind.buffer = &key;
    bind.is_unsigned = true;
    check(statement, mysql_stmt_bind_param(statement, &bind), "bind key");
}

// Runs the statement and keeps every value of every row, each column read at its real length.
std::vector<std::string> readAll(MYSQL_STMT* statement)
{
    check(statement, mysql_stmt_execute(statement), "execute");
    const unsigned columns = mysql_stmt_field_count(statement);
    std::vector<MYSQL_BIND> binds(columns);
    std::vector<unsigned long> lengths(columns);
    std::vector<my_bool> nulls(columns);
    for (unsigned i = 0; i < columns; ++i) {
        // No buffer is given, so the fetch copies nothing and only reports each value's length and
        // whether it is NULL.
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        binds[i].length = &lengths[i];
        binds[i].is_null = &nulls[i];
    }
    check(statement, mysql_stmt_bind_result(statement, binds.data()), "bind result");
    std::vector<std::string> values;
    int rc = 0;
    // Truncation is the expected answer here, since the columns were bound without room for their
    // values.
    while ((rc = mysql_stmt_fetch(statement)) == 0 || rc == MYSQL_DATA_TRUNCATED) {
        for (unsigned i = 0; i < columns; ++i) {
            // A NULL and an empty string both come out as an empty string and need no second call.
            std::string value(nulls[i] ? 0 : lengths[i], '\0');
            if (!value.empty()) {
                MYSQL_BIND column{};
                column.buffer_type = MYSQL_TYPE_STRING;
                column.buffer = value.data();
                column.buffer_length = value.size();
                // Reads the value of the current row again, from offset 0, now into a buffer of
                // exactly its length.
                check(statement, mysql_stmt_fetch_column(statement, &column, i, 0), "fetch column");
            }
            values.push_back(std::move(value));
        }
    }
    // The loop also ends on an error; passing 1 makes check() stop with the statement's own
    // message.
    if (rc != MYSQL_NO_DATA)
        check(statement, 1, "fetch");
    mysql_stmt_free_result(statement);
    return values;
}

// `text` anywhere, every character literal; '!' escapes.
QByteArray likeContaining(const QString& text)
{
    // "50%_a" becomes "%50!%!_a%". Going byte by byte is sound in UTF-8, where the bytes of a
    // multi-byte character never equal an ASCII one.
    QByteArray pattern = "%";
    for (const char c : text.toUtf8()) {
        if (c == '%' || c == '_' || c == '!')
            pattern += '!';
        pattern += c;
    }
    return pattern + '%';
}

std::vector<std::string> readFrom(MYSQL_STMT* statement, quint64 codigo)
{
    // A local copy that lives through both the binding and the execution in readAll.
    unsigned long long key = codigo;
    bindKey(statement, key);
    return readAll(statement);
}

}

KeysetReads::KeysetReads(MYSQL* mysql, int rows)
{
    // The row count is part of the SQL text, so it is fixed for the life of the object.
    const QByteArray limit = " LIMIT " + QByteArray::number(rows);
    firstStatement_ = prepare(mysql, shownColumns + QByteArray("ORDER BY codigo") + limit);
    lastStatement_ = prepare(mysql, shownColumns + QByteArray("ORDER BY codigo DESC") + limit);
    afterStatement_ = prepare(mysql, shownColumns + QByteArray("WHERE codigo > ? ORDER BY codigo") + limit);
    // Rows come nearest first: before(10) with three rows and no gaps gives 9, 8, 7. The caller
    // gets them in that order, as it does from last().
    beforeStatement_ = prepare(mysql, shownColumns + QByteArray("WHERE codigo < ? ORDER BY codigo DESC") + limit);
}

std::vector<std::string> KeysetReads::first()
{
    return readAll(firstStatement_.get());
}

std::vector<std::string> KeysetReads::last()
{
    return readAll(lastStatement_.get());
}

std::vector<std::string> KeysetReads::after(quint64 codigo)
{
    return readFrom(afterStatement_.get(), codigo);
}

std::vector<std::string> KeysetReads::before(quint64 codigo)
{
    return readFrom(beforeStatement_.get(), codigo);
}

quint64 bareServerFind(MYSQL* mysql, const QString& text, quint64 afterCodigo)
{
    static const QByteArray sql =
        "SELECT codigo FROM documentos WHERE codigo > ? AND ("
        "CONVERT(ficherodescripcion USING utf8mb4) COLLATE utf8mb4_unicode_ci LIKE ? ESCAPE '!' OR "
        "CONVERT(observacion USING utf8mb4) COLLATE utf8mb4_unicode_ci LIKE ? ESCAPE '!' OR "
        "CONVERT(ficherorutafisica USING utf8mb4) COLLATE utf8mb4_unicode_ci LIKE ? ESCAPE '!') "
        "ORDER BY codigo LIMIT 1";
    MysqlStatementHandle statement = prepare(mysql, sql);
    unsigned long long key = afterCodigo;
    QByteArray pattern = likeContaining(text);
    unsigned long patternLength = static_cast<unsigned long>(pattern.size());
    std::array<MYSQL_BIND, 4> binds{};
    binds[0].buffer_type = MYSQL_TYPE_LONGLONG;
    binds[0].buffer = &key;
    binds[0].is_unsigned = true;
    // The three LIKE placeholders share one pattern buffer and one length, which stay alive until
    // readAll has executed the statement.
    for (size_t i = 1; i < binds.size(); ++i) {
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        binds[i].buffer = pattern.data();
        binds[i].buffer_length = patternLength;
        binds[i].length = &patternLength;
    }
    check(statement.get(), mysql_stmt_bind_param(statement.get(), binds.data()), "bind find");
    const std::vector<std::string> found = readAll(statement.get());
    // Only codigo is selected and at most one row returned, so the first value is the whole
    // answer.
    return found.empty() ? 0 : std::stoull(found.front());
}

}
