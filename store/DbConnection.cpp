#include "store/DbConnection.h"

#include "store/ConnectionTls.h"
#include "store/ServerSession.h"
#include "store/StoreErrors.h"

#include <mysql.h>

#include <optional>

namespace {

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
    if (isOpen())
        return;
    // Given 0 the client would look the port up in the environment, which this
    // program never reads; 0 means the MySQL default.
    const quint16 port = settings_.port == 0 ? defaultServerPort : quint16(settings_.port);
    servers_ = parseServerList(settings_.hostName, port);
    connectFrom(0);
}

void DbConnection::connectFrom(size_t first)
{
    // The program's own loop rather than the client library's host list: the
    // library always starts again at the first host, cannot skip a node that
    // takes the login but is outside the cluster, and names no server in its
    // error.
    std::optional<DossavaError> lastError;
    for (size_t step = 0; step < servers_.size(); ++step) {
        const size_t index = step == 0 ? first : step - (step <= first ? 1 : 0);
        try {
            SessionFacts facts;
            handle_ = connectTo(servers_[index], facts);
            maxAllowedPacket_ = facts.maxAllowedPacket;
            current_ = index;
            return;
        } catch (const DossavaError& error) {
            lastError = servers_.size() == 1 ? error : StoreErrors::onServer(error, serverLabel(servers_[index]));
        }
    }
    // A dead connection stays in place, so the next statement tries again.
    throw *lastError;
}

MysqlHandle DbConnection::connectTo(const ServerAddress& server, SessionFacts& facts) const
{
    MysqlHandle handle = newConfiguredHandle();
    ConnectionTls::configure(handle.get(), settings_);
    const QByteArray host = server.host.toUtf8();
    const QByteArray user = settings_.user.toUtf8();
    const QByteArray password = settings_.password.toUtf8();
    const QByteArray database = settings_.database.toUtf8();
    // FOUND_ROWS makes an UPDATE report the rows it matched, so a row whose
    // values already equal the new ones still counts as found.
    if (!mysql_real_connect(handle.get(), host.constData(), user.constData(), password.constData(),
                            database.constData(), server.port, nullptr, CLIENT_FOUND_ROWS))
        throw StoreErrors::sqlError(handle.get());
    ConnectionTls::checkEncrypted(handle.get(), settings_);
    facts = prepareSession(handle.get());
    return handle;
}

MysqlHandle DbConnection::connectSecond() const
{
    // No failover here: a second server could lag behind the rows this
    // connection has just written, or hold none of the record it is on.
    const ServerAddress& server = currentServer();
    SessionFacts facts;
    try {
        return connectTo(server, facts);
    } catch (const DossavaError& error) {
        throw servers_.size() == 1 ? error : StoreErrors::onServer(error, serverLabel(server));
    }
}

void DbConnection::ensureAlive()
{
    // A connection lost while idle (server restarted, idle time-out, network
    // cut, a node of the cluster stopped) is replaced before anything is sent
    // on it. A statement is never sent twice: one whose connection breaks
    // while it runs fails as it is.
    if (mysql_ping(handle()) == 0)
        return;
    connectFrom(current_);
}

const ServerAddress& DbConnection::currentServer() const
{
    handle();
    return servers_[current_];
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

void DbConnection::execute(const QByteArray& sql)
{
    runStatement(handle(), sql);
}

MysqlResultHandle DbConnection::selectAll(const QByteArray& sql)
{
    execute(sql);
    MysqlResultHandle result(mysql_store_result(handle_.get()));
    if (!result)
        throw StoreErrors::sqlError(handle_.get());
    return result;
}
