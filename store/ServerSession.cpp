#include "store/ServerSession.h"

#include "store/MysqlHandles.h"
#include "store/StoreErrors.h"

#include <QSysInfo>

#include <mysql.h>

#include <pwd.h>
#include <unistd.h>

namespace {

MysqlResultHandle storedResult(MYSQL* mysql, const QByteArray& sql)
{
    runStatement(mysql, sql);
    MysqlResultHandle result(mysql_store_result(mysql));
    if (!result)
        throw StoreErrors::sqlError(mysql);
    return result;
}

// "usuario@equipo": the account on this computer and its name. Worked out
// once: workers' sessions are set up on their own threads.
const QByteArray& desktopAuthor()
{
    static const QByteArray author = [] {
        const passwd* account = getpwuid(geteuid());
        const QByteArray user = account ? QByteArray(account->pw_name) : QByteArray::number(geteuid());
        return user + '@' + QSysInfo::machineHostName().toUtf8();
    }();
    return author;
}

SessionFacts readFacts(MYSQL* mysql)
{
    // SHOW rather than @@wsrep_on: a server built without Galera (MySQL, or a
    // MariaDB without wsrep) has no such variable and would refuse the SELECT.
    const MysqlResultHandle result = storedResult(
        mysql, "SHOW SESSION VARIABLES WHERE Variable_name IN ('max_allowed_packet', 'wsrep_on')");
    SessionFacts facts;
    while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
        const QByteArray name(row[0]);
        const QByteArray value(row[1]);
        if (name == "max_allowed_packet")
            facts.maxAllowedPacket = value.toLongLong();
        else if (name == "wsrep_on")
            facts.galera = value == "ON";
    }
    return facts;
}

void prepareGaleraSession(MYSQL* mysql)
{
    // A node cut off from the rest (or still joining) lets a client log in
    // but refuses its statements; it counts as a server that is down.
    const MysqlResultHandle result = storedResult(mysql, "SHOW STATUS LIKE 'wsrep_ready'");
    const MYSQL_ROW row = mysql_fetch_row(result.get());
    if (!row || !row[1] || QByteArray(row[1]) != "ON")
        throw StoreErrors::nodeNotReady();
    // 1 (reads) + 2 (updates and deletes): after a switch to another node,
    // re-reading, changing or deleting a row this program stored through the
    // former one waits until that node has applied it, instead of missing it.
    runStatement(mysql, "SET SESSION wsrep_sync_wait = 3");
}

}

SessionFacts prepareSession(MYSQL* mysql)
{
    if (mysql_autocommit(mysql, 1))
        throw StoreErrors::sqlError(mysql);
    // Strict mode turns a value a column cannot hold into an error the user
    // sees, instead of a silent cut reported as stored.
    runStatement(mysql, "SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'STRICT_ALL_TABLES')");
    // The history the server keeps records this beside the login, which
    // names the account and not the person at the desktop. In hex, no name
    // can change what the statement does.
    runStatement(mysql, "SET @dossava_autor = CONVERT(X'" + desktopAuthor().toHex() + "' USING utf8mb4)");
    const SessionFacts facts = readFacts(mysql);
    if (facts.galera)
        prepareGaleraSession(mysql);
    return facts;
}

void runStatement(MYSQL* mysql, const QByteArray& sql)
{
    if (mysql_real_query(mysql, sql.constData(), sql.size()))
        throw StoreErrors::sqlError(mysql);
}
