// Item 9: storing an edited record whose 1 MiB of remarks changed, in a
// copy of the table whose remarks column can hold that much (TEXT stops at
// 64 KiB), beside the catalogue on the same server. The
// table's UPDATE also requires the remarks to be as read, so it carries them
// twice; the references are the bare UPDATE by key alone, as post sent it
// before that check, and the bare UPDATE with the same check.
#include "bench/Measurements.h"
#include "bench/Workload.h"
#include "store/DocumentosSchema.h"

namespace bench {

namespace {

constexpr qint64 remarkBytes = 1024 * 1024;

// 1 MiB of remarks (whole lines, so a little over) with accents and CR LF
// line breaks; `tag` tells two apart.
QByteArray longRemark(char tag)
{
    QByteArray remark;
    remark.reserve(remarkBytes + 64);
    for (int line = 0; remark.size() < remarkBytes; ++line)
        remark += "Observación " + QByteArray(1, tag) + " nº " + QByteArray::number(line) +
                  ": revisado, sin cambios en el índice.\r\n";
    return remark;
}

const QByteArray longTable = "documentos_largos";

quint64 newRowWith(MYSQL* raw, const QByteArray& remark)
{
    const QByteArray sql = "INSERT INTO " + longTable + " (observacion) VALUES (?)";
    MysqlStatementHandle statement(mysql_stmt_init(raw));
    unsigned long length = (unsigned long)remark.size();
    MYSQL_BIND bind{};
    bind.buffer_type = MYSQL_TYPE_STRING;
    bind.buffer = const_cast<char*>(remark.constData());
    bind.length = &length;
    if (!statement || mysql_stmt_prepare(statement.get(), sql.constData(), sql.size()) ||
        mysql_stmt_bind_param(statement.get(), &bind) || mysql_stmt_execute(statement.get()))
        fail(QStringLiteral("insert: %1").arg(QString::fromUtf8(mysql_error(raw))));
    return mysql_stmt_insert_id(statement.get());
}

// Prepared, executed and closed inside the timer, as post() does with its own.
Sample updateBare(MYSQL* raw, quint64 codigo, const QByteArray& value, const QByteArray* asRead)
{
    const Stopwatch watch;
    QByteArray sql = "UPDATE " + longTable + " SET observacion = ? WHERE codigo = ?";
    if (asRead)
        sql += " AND CAST(CONVERT(observacion USING utf8mb4) AS BINARY) <=> ?";
    MysqlStatementHandle statement(mysql_stmt_init(raw));
    if (!statement || mysql_stmt_prepare(statement.get(), sql.constData(), sql.size()))
        fail(QStringLiteral("prepare: %1").arg(QString::fromUtf8(mysql_error(raw))));
    unsigned long long key = codigo;
    unsigned long lengths[3] = {(unsigned long)value.size(), 0, asRead ? (unsigned long)asRead->size() : 0};
    MYSQL_BIND binds[3] = {};
    binds[0].buffer_type = MYSQL_TYPE_STRING;
    binds[0].buffer = const_cast<char*>(value.constData());
    binds[0].length = &lengths[0];
    binds[1].buffer_type = MYSQL_TYPE_LONGLONG;
    binds[1].buffer = &key;
    binds[1].is_unsigned = true;
    if (asRead) {
        binds[2].buffer_type = MYSQL_TYPE_BLOB;
        binds[2].buffer = const_cast<char*>(asRead->constData());
        binds[2].length = &lengths[2];
    }
    if (mysql_stmt_bind_param(statement.get(), binds) || mysql_stmt_execute(statement.get()))
        fail(QString::fromUtf8(mysql_stmt_error(statement.get())));
    if (mysql_stmt_affected_rows(statement.get()) != 1)
        fail(QStringLiteral("the bare UPDATE found no row"));
    statement.reset();
    return watch.stop();
}

}

void measureEditPost(Run& run)
{
    say(QStringLiteral("post of an edited record, 1 MiB of remarks"));
    const QByteArray remarks[2] = {longRemark('A'), longRemark('B')};
    MYSQL* raw = run.raw;
    rawExecute(raw, "DROP TABLE IF EXISTS " + longTable);
    rawExecute(raw, "CREATE TABLE " + longTable + " LIKE documentos");
    rawExecute(raw, "ALTER TABLE " + longTable + " MODIFY observacion MEDIUMTEXT");
    const quint64 ours = newRowWith(raw, remarks[0]);
    const quint64 bareRow = newRowWith(raw, remarks[0]);
    const quint64 guardedRow = newRowWith(raw, remarks[0]);
    TableSchema copy = DocumentosSchema::schema();
    copy.tableName = QString::fromLatin1(longTable);
    RecordTable table(run.connection, std::move(copy));
    Field& remarksField = table.field(DocumentosSchema::observacion);
    table.open();
    // The copy holds only the three rows above, ours first in key order.
    if (table.field(DocumentosSchema::codigo).asString().toULongLong() != ours)
        fail(QStringLiteral("the copy does not open on the row to edit"));
    const QString texts[2] = {QString::fromUtf8(remarks[0]), QString::fromUtf8(remarks[1])};

    int turn[3] = {0, 0, 0};
    Contender post{QStringLiteral("edit() + remarks + post()"), [&table, &remarksField, &texts, &turn] {
                       const QString& next = texts[++turn[0] % 2];
                       const Stopwatch watch;
                       table.edit();
                       remarksField.setAsString(next);
                       table.post();
                       return watch.stop();
                   }};
    Contender bare{QStringLiteral("bare prepared UPDATE by key"), [raw, bareRow, &remarks, &turn] {
                       return updateBare(raw, bareRow, remarks[++turn[1] % 2], nullptr);
                   }};
    Contender guarded{QStringLiteral("bare prepared UPDATE by key and remarks as read"),
                      [raw, guardedRow, &remarks, &turn] {
                          const int next = ++turn[2] % 2;
                          return updateBare(raw, guardedRow, remarks[next], &remarks[1 - next]);
                      }};
    alternate({&post, &bare, &guarded}, run.options.reps, QStringLiteral("edit post"), true);
    if (remarksField.asString() != texts[turn[0] % 2])
        fail(QStringLiteral("the edited record does not hold the remarks posted last"));

    const QString item = itemLabel(9, QStringLiteral("Post of an edited record, 1 MiB of remarks"));
    run.report.time(item, post, &bare, 2.0, true);
    run.report.time(item, guarded, &bare, std::nullopt, true);
    run.report.time(item, bare, nullptr, std::nullopt);
    table.close();
    rawExecute(raw, "DROP TABLE " + longTable);
}

}
