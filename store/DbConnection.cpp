#include "store/DbConnection.h"

#include "store/ConnectionTls.h"
#include "store/StoreErrors.h"

#include <mysql.h>

namespace {

constexpr unsigned defaultMysqlPort = 3306;
constexpr unsigned connectTimeoutSeconds = 20;
// The client's own packet limit must not be what stops a large attachment
// from being read back; the server's limit is the one that counts.
constexpr unsigned long clientMaxPacket = 1024ul * 1024ul * 1024ul;

MysqlHandle newConfiguredHandle()
{
    MYSQL* raw = mysql_init(nullptr);
    if (!raw)
        throw StoreErrors::outOfMemory();
    MysqlHandle handle(raw);

    // Without this the client switches to a local socket for "localhost" and
    // the configured port no longer counts.
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    const my_bool reconnect = 0; // an automatic reconnect would re-send statements on its own
    mysql_optionsv(raw, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(raw, MYSQL_OPT_RECONNECT, &reconnect);
    mysql_optionsv(raw, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeoutSeconds);
    mysql_optionsv(raw, MYSQL_OPT_MAX_ALLOWED_PACKET, &clientMaxPacket);
    mysql_optionsv(raw, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    return handle;
}

}

void DbConnection::open()
{
    if (!isOpen())
        handle_ = connect();
}

MysqlHandle DbConnection::connect()
{
    MysqlHandle handle = newConfiguredHandle();
    ConnectionTls::configure(handle.get(), settings_);
    const QByteArray host = settings_.hostName.toUtf8();
    const QByteArray user = settings_.user.toUtf8();
    const QByteArray password = settings_.password.toUtf8();
    const QByteArray database = settings_.database.toUtf8();
    // Given 0 the client would look the port up in the environment, which this
    // program never reads; 0 means the MySQL default.
    const unsigned port = settings_.port == 0 ? defaultMysqlPort : unsigned(settings_.port);
    // FOUND_ROWS makes an UPDATE report the rows it matched, so a row whose
    // values already equal the new ones still counts as found.
    if (!mysql_real_connect(handle.get(), host.constData(), user.constData(), password.constData(),
                            database.constData(), port, nullptr, CLIENT_FOUND_ROWS))
        throw StoreErrors::sqlError(handle.get());
    ConnectionTls::checkEncrypted(handle.get(), settings_);
    configureSession(handle.get());
    return handle;
}

void DbConnection::configureSession(MYSQL* mysql)
{
    if (mysql_autocommit(mysql, 1))
        throw StoreErrors::sqlError(mysql);
    // Strict mode turns a value a column cannot hold into an error the user
    // sees, instead of a silent cut reported as stored.
    runOn(mysql, "SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'STRICT_ALL_TABLES')");
    runOn(mysql, "SELECT @@max_allowed_packet");
    MysqlResultHandle result(mysql_store_result(mysql));
    if (!result)
        throw StoreErrors::sqlError(mysql);
    MYSQL_ROW row = mysql_fetch_row(result.get());
    maxAllowedPacket_ = row && row[0] ? QByteArray(row[0]).toLongLong() : 0;
}

void DbConnection::ensureAlive()
{
    // A connection lost while idle (server restarted, idle time-out, network
    // cut) is replaced before anything is sent on it. A statement is never
    // sent twice: one whose connection breaks while it runs fails as it is.
    if (mysql_ping(handle()) == 0)
        return;
    handle_ = connect();
}

void DbConnection::close() noexcept
{
    handle_.reset();
    maxAllowedPacket_ = 0;
}

MYSQL* DbConnection::handle() const
{
    if (!handle_)
        throw StoreErrors::closedDataset();
    return handle_.get();
}

void DbConnection::runOn(MYSQL* mysql, const QByteArray& sql)
{
    if (mysql_real_query(mysql, sql.constData(), sql.size()))
        throw StoreErrors::sqlError(mysql);
}

void DbConnection::execute(const QByteArray& sql)
{
    runOn(handle(), sql);
}

MysqlResultHandle DbConnection::selectAll(const QByteArray& sql)
{
    execute(sql);
    MysqlResultHandle result(mysql_store_result(handle_.get()));
    if (!result)
        throw StoreErrors::sqlError(handle_.get());
    return result;
}
