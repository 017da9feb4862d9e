#pragma once

#include "common/ConnectionSettings.h"
#include "store/MysqlHandles.h"
#include "store/PreparedStatement.h"
#include "store/ServerList.h"
#include "store/ServerSession.h"
#include "store/StatementCache.h"
#include "store/TableDescription.h"
#include "store/TransferObserver.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

// The program's one connection to the server: TCP always, auto-commit on,
// strict SQL mode, utf8mb4 on the wire. Settings are applied before open().
// The host may list several servers (a Galera cluster): open() uses the first
// that takes the login, and a reconnect stays on the same one when it can.
//
// Each statement that carries a value is prepared once per connection and
// kept (StatementCache), so a command costs one round trip to the server;
// a new connection prepares them anew. Those statements are built and run
// by SqlTable, the one way to them.
class DbConnection {
public:
    DbConnection() = default;
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    ConnectionSettings& settings() { return settings_; }
    const ConnectionSettings& settings() const { return settings_; }

    void open();
    void close() noexcept;
    bool isOpen() const { return handle_ != nullptr; }

    // The open connection's handle; raises the closed-dataset error when closed.
    st_mysql* handle() const;

    // Checks, without asking the server, the connection before a statement
    // is sent and, when it was lost, connects again once with the same
    // settings: to the server it was on, or else to the others in the order
    // they are listed.
    void ensureAlive();

    // The result check of a read, as SqlTable::query() passes it on.
    using ResultCheck = std::function<void(const PreparedStatement&)>;

    // Whether an INSERT may end with RETURNING (MariaDB 10.5 and later).
    bool insertReturnsRows() const { return insertReturnsRows_; }

    // Every new session reads this table's description with its own
    // settings, in the same round trip.
    void describeInEverySession(const QString& tableName);
    // The table's description: the one this session's set-up read, the
    // first time it is asked for; otherwise read now, in one round trip.
    TableDescription describe(const QString& tableName);
    // Read anew by the next describe(): the table has changed meanwhile.
    void forgetDescription(const QString& tableName);

    // The server the open connection is on; a second connection to the same
    // data belongs there too, where this one's writes are already applied.
    const ServerAddress& currentServer() const;

    // A connection of its own to that same server, set up as this one (TLS,
    // session settings, character set), for a transfer that runs beside it.
    MysqlHandle connectSecond() const;

    // Run statements that carry no value: the first returns no rows, the
    // second the whole (small) result.
    void execute(const QByteArray& sql);
    MysqlResultHandle selectAll(const QByteArray& sql);

    // The largest packet the server accepts, read when the connection opened.
    qint64 maxAllowedPacket() const { return maxAllowedPacket_; }
    // Whether the database holds a table of that name the account may see,
    // as it stood when the connection opened.
    bool hasTable(const QString& tableName) const { return tableNames_.contains(tableName); }
    // The server's estimate of the table's rows when the connection opened;
    // 0 when it gave none.
    qint64 estimatedRows(const QString& tableName) const { return estimatedRows_.value(tableName); }
    // The shortest word the server's full-text indexes keep, read when the
    // connection opened.
    int fullTextMinWordLength() const { return fullTextMinWordLength_; }

    // Told about statements that stream long values over this connection.
    void setTransferObserver(TransferObserver* observer) { transferObserver_ = observer; }
    TransferObserver* transferObserver() const { return transferObserver_; }

private:
    // Statements that carry values reach the server through the table they
    // are about, which builds them: SqlTable is the one caller of these.
    friend class SqlTable;

    // Runs a statement that changes nothing and returns its rows. `check`
    // sees the statement once the server has answered, before its rows are
    // read; what it raises leaves the connection ready for the next
    // statement. When the connection turns out lost before any answer came,
    // the statement runs once more on a new connection: a read changes
    // nothing, so running it twice is safe.
    std::vector<Record> read(const QByteArray& sql, const std::vector<SqlParameter>& parameters,
                             const ResultCheck& check = {});
    // Runs a statement that may change rows, once: never again on its own,
    // whatever becomes of the connection, as the server may have applied it.
    WriteOutcome write(const QByteArray& sql, const std::vector<SqlParameter>& parameters);

    void connectFrom(size_t first);
    MysqlHandle connectTo(const ServerAddress& server, const QStringList& describedTables, SessionFacts& facts) const;
    void replaceHandle(MysqlHandle handle) noexcept;

    ConnectionSettings settings_;
    std::vector<ServerAddress> servers_;
    size_t current_ = 0;
    // After the handle, so destroyed before it: statements close before
    // their connection.
    MysqlHandle handle_;
    StatementCache statements_;
    QStringList describedTables_;
    std::map<QString, TableDescription> descriptions_;
    qint64 maxAllowedPacket_ = 0;
    QStringList tableNames_;
    QHash<QString, qint64> estimatedRows_;
    int fullTextMinWordLength_ = 0;
    bool insertReturnsRows_ = false;
    TransferObserver* transferObserver_ = nullptr;
};
