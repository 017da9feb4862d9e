#include "store/DbConnection.h"

#include "store/ConnectionTls.h"
#include "store/ServerSession.h"
#include "store/StoreErrors.h"

#include <errmsg.h>
#include <mysql.h>

#include <poll.h>

#include <optional>

namespace {

constexpr unsigned connectTimeoutSeconds = 20;
// The client's own packet limit must not be what stops a large attachment
// from being read back; the server's limit is the one that counts.
constexpr unsigned long clientMaxPacket = 1024ul * 1024ul * 1024ul;

MysqlHandle newConfiguredHandle(const ConnectionSettings& settings)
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
    if (settings.compression)
        mysql_optionsv(raw, MYSQL_OPT_COMPRESS, nullptr);
    return handle;
}

// Between statements the server has nothing to say: a socket that is
// readable then holds its end of the connection (or its last words before
// it), never an answer. Looked at without waiting and without a round trip.
bool peerHasGone(MYSQL* mysql)
{
    const my_socket socket = mysql_get_socket(mysql);
    // The library closes the socket itself after an error that broke it.
    if (socket < 0)
        return true;
    pollfd end{socket, POLLIN | POLLRDHUP, 0};
    return ::poll(&end, 1, 0) != 0;
}

// The connection broke before the server answered: nothing of the answer
// arrived.
bool lostBeforeAnswer(const DossavaError& error)
{
    return error.serverErrorNumber() == CR_SERVER_GONE_ERROR || error.serverErrorNumber() == CR_SERVER_LOST;
}

// Whether the server takes INSERT … RETURNING, which gives back the row as
// stored in the same round trip.
bool takesInsertReturning(MYSQL* mysql)
{
    return mariadb_connection(mysql) && mysql_get_server_version(mysql) >= 100500;
}

// Leaves the statement's result read and freed however its reader leaves.
class ResultGuard {
public:
    explicit ResultGuard(PreparedStatement& statement) : statement_(statement) {}
    ~ResultGuard() { statement_.discardResult(); }
    ResultGuard(const ResultGuard&) = delete;
    ResultGuard& operator=(const ResultGuard&) = delete;

private:
    PreparedStatement& statement_;
};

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
            replaceHandle(connectTo(servers_[index], describedTables_, facts));
            maxAllowedPacket_ = facts.maxAllowedPacket;
            tableNames_ = facts.tableNames;
            estimatedRows_ = facts.estimatedRows;
            fullTextMinWordLength_ = facts.fullTextMinWordLength;
            insertReturnsRows_ = takesInsertReturning(handle_.get());
            for (TableDescription& table : facts.tables)
                descriptions_[table.tableName] = std::move(table);
            current_ = index;
            return;
        } catch (const DossavaError& error) {
            lastError = servers_.size() == 1 ? error : StoreErrors::onServer(error, serverLabel(servers_[index]));
        }
    }
    // A dead connection stays in place, so the next statement tries again.
    throw *lastError;
}

void DbConnection::replaceHandle(MysqlHandle handle) noexcept
{
    // The statements and what the session read belong to the connection
    // they were made on; the server knows none of them on another.
    statements_.clear();
    descriptions_.clear();
    handle_ = std::move(handle);
}

MysqlHandle DbConnection::connectTo(const ServerAddress& server, const QStringList& describedTables,
                                    SessionFacts& facts) const
{
    MysqlHandle handle = newConfiguredHandle(settings_);
    ConnectionTls::configure(handle.get(), settings_);
    const QByteArray host = server.host.toUtf8();
    const QByteArray user = settings_.user.toUtf8();
    const QByteArray password = settings_.password.toUtf8();
    const QByteArray database = settings_.database.toUtf8();
    // FOUND_ROWS makes an UPDATE report the rows it matched, so a row whose
    // values already equal the new ones still counts as found.
    // MULTI_STATEMENTS lets the session's set-up go as one request. Only the
    // program's own statements travel as text (values never: they are bound
    // to prepared statements, which take one statement each), so no text
    // from outside can add a statement to one.
    if (!mysql_real_connect(handle.get(), host.constData(), user.constData(), password.constData(),
                            database.constData(), server.port, nullptr, CLIENT_FOUND_ROWS | CLIENT_MULTI_STATEMENTS))
        throw StoreErrors::sqlError(handle.get());
    ConnectionTls::checkEncrypted(handle.get(), settings_);
    facts = prepareSession(handle.get(), describedTables);
    return handle;
}

MysqlHandle DbConnection::connectSecond() const
{
    // No failover here: a second server could lag behind the rows this
    // connection has just written, or hold none of the record it is on.
    const ServerAddress& server = currentServer();
    SessionFacts facts;
    try {
        return connectTo(server, {}, facts);
    } catch (const DossavaError& error) {
        throw servers_.size() == 1 ? error : StoreErrors::onServer(error, serverLabel(server));
    }
}

void DbConnection::ensureAlive()
{
    // A connection lost while idle (server restarted, idle time-out, a node
    // of the cluster stopped) is replaced before anything is sent on it. A
    // link that went silent, with no end from the server, looks alive here:
    // the statement then waits for the network's own time-outs. A write is
    // never sent twice: one whose connection breaks while it runs fails as
    // it is.
    if (peerHasGone(handle()))
        connectFrom(current_);
}

std::vector<Record> DbConnection::read(const QByteArray& sql, const std::vector<SqlParameter>& parameters,
                                       const ResultCheck& check)
{
    for (bool retried = false;; retried = true) {
        ensureAlive();
        PreparedStatement& statement = statements_.statement(handle_.get(), sql, maxAllowedPacket_);
        try {
            statement.execute(parameters);
        } catch (const DossavaError& error) {
            statements_.forget(sql);
            // A server restarted just now, or a connection that closed as
            // the statement went out.
            if (retried || !lostBeforeAnswer(error))
                throw;
            connectFrom(current_);
            continue;
        }
        const ResultGuard guard(statement);
        if (check)
            check(statement);
        return statement.fetchAll();
    }
}

WriteOutcome DbConnection::write(const QByteArray& sql, const std::vector<SqlParameter>& parameters)
{
    ensureAlive();
    PreparedStatement& statement = statements_.statement(handle_.get(), sql, maxAllowedPacket_);
    statement.setObserver(transferObserver_);
    try {
        return statement.write(parameters);
    } catch (...) {
        statements_.forget(sql);
        throw;
    }
}

void DbConnection::describeInEverySession(const QString& tableName)
{
    if (!describedTables_.contains(tableName))
        describedTables_ << tableName;
}

TableDescription DbConnection::describe(const QString& tableName)
{
    // What the session's set-up read serves once: a table opened again on the
    // same connection may have been altered in between.
    ensureAlive();
    if (const auto found = descriptions_.find(tableName); found != descriptions_.end()) {
        TableDescription description = std::move(found->second);
        descriptions_.erase(found);
        return description;
    }
    return describeTable(handle_.get(), tableName);
}

void DbConnection::forgetDescription(const QString& tableName)
{
    descriptions_.erase(tableName);
}

const ServerAddress& DbConnection::currentServer() const
{
    handle();
    return servers_[current_];
}

void DbConnection::close() noexcept
{
    replaceHandle({});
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
    MysqlResultHandle result = runForResult(handle(), sql);
    if (!result)
        throw StoreErrors::sqlError(handle_.get());
    return result;
}
