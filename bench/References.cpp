#include "bench/References.h"

#include "bench/Support.h"
#include "store/MysqlHandles.h"

#include <algorithm>

namespace bench {

namespace {

MysqlResultHandle startScan(MYSQL* mysql, const QByteArray& table)
{
    rawExecute(mysql, "SELECT * FROM " + table);
    MysqlResultHandle result(mysql_use_result(mysql));
    if (!result)
        fail(QStringLiteral("use_result: %1").arg(QString::fromUtf8(mysql_error(mysql))));
    return result;
}

void checkEnd(MYSQL* mysql)
{
    if (mysql_errno(mysql))
        fail(QStringLiteral("fetch: %1").arg(QString::fromUtf8(mysql_error(mysql))));
}

}

ScanTotals scanDiscard(MYSQL* mysql, const QByteArray& table)
{
    ScanTotals totals;
    MysqlResultHandle result = startScan(mysql, table);
    const unsigned columns = mysql_num_fields(result.get());
    while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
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

std::vector<std::string> scanKeep(MYSQL* mysql, const QByteArray& table)
{
    std::vector<std::string> values;
    MysqlResultHandle result = startScan(mysql, table);
    const unsigned columns = mysql_num_fields(result.get());
    while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
        const unsigned long* lengths = mysql_fetch_lengths(result.get());
        for (unsigned i = 0; i < columns; ++i)
            values.emplace_back(row[i] ? row[i] : "", row[i] ? lengths[i] : 0);
    }
    checkEnd(mysql);
    return values;
}

quint64 insertBare(MYSQL* mysql, const NewDocument& document)
{
    constexpr qint64 chunk = 1024 * 1024;
    const QByteArray sql = "INSERT INTO documentos (ficherodescripcion, ficherorutafisica, ficherocontenido, "
                           "fechaalta, observacion) VALUES (?, ?, ?, ?, ?)";
    MysqlStatementHandle statement(mysql_stmt_init(mysql));
    if (!statement || mysql_stmt_prepare(statement.get(), sql.constData(), sql.size()))
        fail(QStringLiteral("prepare: %1").arg(QString::fromUtf8(mysql_error(mysql))));
    const QByteArray* texts[5] = {&document.description, &document.path, nullptr, &document.creationDate,
                                  &document.remark};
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

}
