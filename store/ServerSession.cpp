#include "store/ServerSession.h"

#include "store/MysqlHandles.h"
#include "store/StoreErrors.h"

#include <QSysInfo>

#include <mysql.h>
#include <mysqld_error.h>

#include <pwd.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace {

// The results of several statements sent as one request, taken in order.
// The server stops at the first statement that fails; whatever is left
// unread when this goes is read and dropped, so the connection can run
// its next statement.
class Batch {
public:
    Batch(MYSQL* mysql, const QByteArray& sql) : mysql_(mysql), result_(runForResult(mysql, sql)) {}
    ~Batch()
    {
        result_.reset();
        while (mysql_next_result(mysql_) == 0)
            result_.reset(mysql_store_result(mysql_));
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // The result of the statement reached; null for one that returns no rows.
    st_mysql_res* result() const { return result_.get(); }
    MysqlResultHandle take() { return std::move(result_); }
    // Moves to the next statement; false, its error on the connection, when
    // it failed, which ends the batch.
    bool next()
    {
        result_.reset();
        if (mysql_next_result(mysql_) != 0)
            return false;
        result_.reset(mysql_store_result(mysql_));
        return true;
    }

private:
    MYSQL* mysql_;
    MysqlResultHandle result_;
};

// A text from outside the program as SQL that cannot change the statement
// around it: its UTF-8 bytes as a hexadecimal literal, read as text.
QByteArray textLiteral(const QString& text)
{
    return "CONVERT(X'" + text.toUtf8().toHex() + "' USING utf8mb4)";
}

QByteArray setUpStatements(const QStringList& describedTables)
{
    QByteArrayList statements{
        // Strict mode turns a value a column cannot hold into an error the
        // user sees, instead of a silent cut reported as stored.
        "SET autocommit = 1, sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'STRICT_ALL_TABLES'), "
        "@dossava_autor = " + textLiteral(sessionAuthor()),
        // SHOW rather than @@wsrep_on: a server built without Galera (MySQL,
        // or a MariaDB without wsrep) has no such variable and would refuse
        // the SELECT.
        "SHOW SESSION VARIABLES WHERE Variable_name IN ('max_allowed_packet', 'wsrep_on', 'innodb_ft_min_token_size')",
        // A node cut off from the rest (or still joining) lets a client log
        // in but refuses its statements; it counts as a server that is down.
        "SHOW STATUS LIKE 'wsrep_ready'",
        // The tables beside the catalogue's (its history, its files' text):
        // the commands that need them are offered only where they are. The
        // estimate of their rows tells a search whether to split its scan.
        "SELECT TABLE_NAME, TABLE_ROWS FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()",
        // 1 (reads) + 2 (updates and deletes): after a switch to another
        // node, re-reading, changing or deleting a row this program stored
        // through the former one waits until that node has applied it,
        // instead of missing it. Set on a Galera node only; a server without
        // wsrep refuses the statement, which ends the batch there.
        "SET SESSION wsrep_sync_wait = IF(@@wsrep_on, 3, @@SESSION.wsrep_sync_wait)"};
    for (const QString& table : describedTables)
        statements << TableDescription::statements(table);
    return statements.join(";\n");
}

void readVariables(MYSQL_RES* result, SessionFacts& facts)
{
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        const QByteArray name(row[0]);
        const QByteArray value(row[1]);
        if (name == "max_allowed_packet")
            facts.maxAllowedPacket = value.toLongLong();
        else if (name == "wsrep_on")
            facts.galera = value == "ON";
        else if (name == "innodb_ft_min_token_size")
            facts.fullTextMinWordLength = value.toInt();
    }
}

void readTableNames(MYSQL_RES* result, SessionFacts& facts)
{
    while (MYSQL_ROW row = result ? mysql_fetch_row(result) : nullptr) {
        const QString name = QString::fromUtf8(row[0]);
        facts.tableNames << name;
        if (row[1])
            facts.estimatedRows.insert(name, QByteArray(row[1]).toLongLong());
    }
}

bool readyNode(MYSQL_RES* result)
{
    const MYSQL_ROW row = result ? mysql_fetch_row(result) : nullptr;
    return row && row[1] && QByteArray(row[1]) == "ON";
}

// The description of `table` from the batch's result reached (its primary
// key) and the next (its columns); nothing when either statement failed.
std::optional<TableDescription> descriptionAt(Batch& batch, const QString& table)
{
    const MysqlResultHandle primaryKey = batch.take();
    if (!batch.next() || !primaryKey || !batch.result())
        return std::nullopt;
    return TableDescription::fromResults(table, primaryKey.get(), batch.result());
}

void describeTables(Batch& batch, const QStringList& tables, SessionFacts& facts)
{
    // A table that is missing or that this account may not read is not the
    // session's failure: describing it on its own later says what is wrong.
    for (const QString& table : tables) {
        std::optional<TableDescription> description;
        if (!batch.next() || !(description = descriptionAt(batch, table)))
            return;
        facts.tables.push_back(std::move(*description));
    }
}

}

QString sessionAuthor()
{
    static const QString author = [] {
        // The account of this desktop session, not a variable of the
        // environment, which anyone may set.
        QByteArray login;
        passwd entry{};
        passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
            login = found->pw_name;
        return QString::fromLocal8Bit(login) + u'@' + QSysInfo::machineHostName();
    }();
    return author;
}

SessionFacts prepareSession(MYSQL* mysql, const QStringList& describedTables)
{
    Batch batch(mysql, setUpStatements(describedTables));
    SessionFacts facts;
    if (!batch.next())
        throw StoreErrors::sqlError(mysql);
    readVariables(batch.result(), facts);
    if (!batch.next())
        throw StoreErrors::sqlError(mysql);
    const bool ready = readyNode(batch.result());
    if (facts.galera && !ready)
        throw StoreErrors::nodeNotReady();
    if (!batch.next())
        throw StoreErrors::sqlError(mysql);
    readTableNames(batch.result(), facts);
    if (!batch.next()) {
        if (facts.galera || mysql_errno(mysql) != ER_UNKNOWN_SYSTEM_VARIABLE)
            throw StoreErrors::sqlError(mysql);
        return facts;
    }
    describeTables(batch, describedTables, facts);
    return facts;
}

TableDescription describeTable(MYSQL* mysql, const QString& tableName)
{
    Batch batch(mysql, TableDescription::statements(tableName).join(";\n"));
    std::optional<TableDescription> description = descriptionAt(batch, tableName);
    if (!description)
        throw StoreErrors::sqlError(mysql);
    return std::move(*description);
}

void runStatement(MYSQL* mysql, const QByteArray& sql)
{
    if (mysql_real_query(mysql, sql.constData(), sql.size()))
        throw StoreErrors::sqlError(mysql);
}

MysqlResultHandle runForResult(MYSQL* mysql, const QByteArray& sql)
{
    runStatement(mysql, sql);
    return MysqlResultHandle(mysql_store_result(mysql));
}
