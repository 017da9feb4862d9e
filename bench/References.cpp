/*
 * Does the reads and writes of the catalogue with plain client library calls, as the reference
 * times to compare against. The two scans stream a text query through `startScan` and finish with
 * `checkEnd`, one counting what arrives and the other keeping it. Attachments go through prepared
 * statements, sent in pieces by `insertBare` and fetched in two steps by `fetchContentBare`.
 * Errors are handed to `fail` with the library's message where there is one.
 */
#include "bench/References.h"

#include "bench/Support.h"
#include "store/MysqlHandles.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace bench {

// Leaves out `ficherocontenido`, so a scan with it does not bring the attachments over the
// connection.
const QByteArray openStatement =
    "SELECT `codigo`, `ficherodescripcion`, `ficherorutafisica`, `fechaalta`, `observacion` FROM `documentos`";

namespace {

MysqlResultHandle startScan(MYSQL* mysql, const QByteArray& statement)
{
    rawExecute(mysql, statement);
    // Rows are streamed from the server instead of being stored in the client first, which keeps
    // memory low. The connection can take no other statement until the last row has been fetched.
    MysqlResultHandle result(mysql_use_result(mysql));
    if (!result)
        fail(QStringLiteral("use_result: %1").arg(QString::fromUtf8(mysql_error(mysql))));
    return result;
}

// `mysql_fetch_row` returns null both after the last row and on an error; only the error number
// tells a full scan from a broken one.
void checkEnd(MYSQL* mysql)
{
    if (mysql_errno(mysql))
        fail(QStringLiteral("fetch: %1").arg(QString::fromUtf8(mysql_error(mysql))));
}

}

ScanTotals scanDiscard(MYSQL* mysql, const QByteArray& statement)
{
    ScanTotals totals;
    MysqlResultHandle result = startScan(mysql, statement);
    const unsigned columns = mysql_num_fields(result.get());
    while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
        // The lengths belong to the current row only and must be asked for again after each fetch.
        const unsigned long* lengths = mysql_fetch_lengths(result.get());
        ++totals.rows;
        for (unsigned i = 0; i < columns; ++i)
            if (row[i]) {
                ++totals.values;
                totals.bytes += qint64(lengths[i]);
            }
    }
    checkEnd(mysql);
    return totals;
}

std::vector<std::string> scanKeep(MYSQL* mysql, const QByteArray& statement)
{
    std::vector<std::string> values;
    MysqlResultHandle result = startScan(mysql, statement);
    const unsigned columns = mysql_num_fields(result.get());
    while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
        const unsigned long* lengths = mysql_fetch_lengths(result.get());
        // The explicit length keeps zero bytes inside a value. NULL is stored as an empty string
        // so that positions hold: with 5 columns, column 2 of row 3, both from 0, is at 3 × 5 + 2
        // = 17.
        for (unsigned i = 0; i < columns; ++i)
            values.emplace_back(row[i] ? row[i] : "", row[i] ? lengths[i] : 0);
    }
    checkEnd(mysql);
    return values;
}

quint64 insertBare(MYSQL* mysql, const NewDocument& document)
{
    // Content of 2.5 MiB goes out as pieces of 1, 1 and 0.5 MiB, so no single packet has to carry
    // the whole attachment.
    constexpr qint64 chunk = 1024 * 1024;
    const QByteArray sql = "INSERT INTO documentos (ficherodescripcion, ficherorutafisica, ficherocontenido, "
                           "fechaalta, observacion) VALUES (?, ?, ?, ?, ?)";
    MysqlStatementHandle statement(mysql_stmt_init(mysql));
    if (!statement || mysql_stmt_prepare(statement.get(), sql.constData(), sql.size()))
        fail(QStringLiteral("prepare: %1").arg(QString::fromUtf8(mysql_error(mysql))));
    // The null keeps the place of the third parameter, the content, which the loop below skips.
    const QByteArray* texts[5] = {&document.description, &document.path, nullptr, &document.creationDate,
                                  &document.remark};
    // The binds hold pointers to these lengths and to the document's own bytes, so both must stay
    // alive and unchanged until the execute.
    unsigned long lengths[5] = {};
    MYSQL_BIND binds[5] = {};
    for (int i = 0; i < 5; ++i) {
        if (!texts[i])
            continue;
        lengths[i] = (unsigned long)texts[i]->size();
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        binds[i].buffer = const_cast<char*>(texts[i]->constData());
        binds[i].buffer_length = lengths[i];
        binds[i].length = &lengths[i];
    }
    // Bound by type alone, without a buffer: its bytes arrive through `mysql_stmt_send_long_data`,
    // which is allowed only after the binding and before the execute. Index 2 there is this
    // parameter.
    binds[2].buffer_type = MYSQL_TYPE_BLOB;
    if (mysql_stmt_bind_param(statement.get(), binds))
        fail(QString::fromUtf8(mysql_stmt_error(statement.get())));
    const QByteArray& content = document.content;
    for (qint64 offset = 0; offset < content.size(); offset += chunk)
        if (mysql_stmt_send_long_data(statement.get(), 2, content.constData() + offset,
                                      (unsigned long)std::min(chunk, content.size() - offset)))
            fail(QString::fromUtf8(mysql_stmt_error(statement.get())));
    if (mysql_stmt_execute(statement.get()))
        fail(QString::fromUtf8(mysql_stmt_error(statement.get())));
    return mysql_stmt_insert_id(statement.get());
}

QByteArray fetchContentBare(MYSQL* mysql, quint64 codigo)
{
    const QByteArray sql = "SELECT ficherocontenido FROM documentos WHERE codigo = ?";
    MysqlStatementHandle statement(mysql_stmt_init(mysql));
    if (!statement || mysql_stmt_prepare(statement.get(), sql.constData(), sql.size()))
        fail(QStringLiteral("prepare: %1").arg(QString::fromUtf8(mysql_error(mysql))));
    unsigned long long key = codigo;
    MYSQL_BIND parameter{};
    parameter.buffer_type = MYSQL_TYPE_LONGLONG;
    parameter.buffer = &key;
    parameter.is_unsigned = true;
    unsigned long length = 0;
    my_bool isNull = false;
    // With no buffer, the first fetch delivers only the attachment's length, and the real buffer
    // can then be allocated at the exact size.
    MYSQL_BIND column{};
    column.buffer_type = MYSQL_TYPE_BLOB;
    column.length = &length;
    column.is_null = &isNull;
    if (mysql_stmt_bind_param(statement.get(), &parameter) || mysql_stmt_execute(statement.get()) ||
        mysql_stmt_bind_result(statement.get(), &column))
        fail(QString::fromUtf8(mysql_stmt_error(statement.get())));
    const int status = mysql_stmt_fetch(statement.get());
    // Truncation is the expected answer for content that did not fit the empty buffer. Other
    // non-zero codes mean an error or no such row.
    if (status != 0 && status != MYSQL_DATA_TRUNCATED)
        fail(QStringLiteral("no attachment with codigo %1").arg(codigo));
    // Left unfilled because the fetch below overwrites the whole of it; zeroing a large attachment
    // first would add to the measured time.
    QByteArray content(qsizetype(length), Qt::Uninitialized);
    MYSQL_BIND into{};
    into.buffer_type = MYSQL_TYPE_BLOB;
    into.buffer = content.data();
    into.buffer_length = length;
    // Reads column 0 of the row already fetched, from offset 0, without asking the server again.
    // An empty attachment has nothing to copy and skips the call.
    if (length && mysql_stmt_fetch_column(statement.get(), &into, 0, 0))
        fail(QString::fromUtf8(mysql_stmt_error(statement.get())));
    mysql_stmt_free_result(statement.get());
    return content;
}

void writeAndSync(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // The steps run in order and stop at the first failure; a short write counts as one. The
    // `fsync` makes the time include reaching the disk, not just the page cache.
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fsync(fd) != 0 ||
        ::close(fd) != 0)
        fail(QStringLiteral("direct write of %1 failed").arg(path));
}

}
