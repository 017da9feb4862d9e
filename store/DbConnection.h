#pragma once

#include "common/ConnectionSettings.h"
#include "store/MysqlHandles.h"
#include "store/ServerList.h"
#include "store/ServerSession.h"
#include "store/TransferObserver.h"

#include <QByteArray>

#include <vector>

// The program's one connection to the server: TCP always, auto-commit on,
// strict SQL mode, utf8mb4 on the wire. Settings are applied before open().
// The host may list several servers (a Galera cluster): open() uses the first
// that takes the login, and a reconnect stays on the same one when it can.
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

    // Checks the connection before a statement is sent and, when it was
    // lost, connects again once with the same settings: to the server it was
    // on, or else to the others in the order they are listed.
    void ensureAlive();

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

    // Told about statements that stream long values over this connection.
    void setTransferObserver(TransferObserver* observer) { transferObserver_ = observer; }
    TransferObserver* transferObserver() const { return transferObserver_; }

private:
    void connectFrom(size_t first);
    MysqlHandle connectTo(const ServerAddress& server, SessionFacts& facts) const;

    ConnectionSettings settings_;
    std::vector<ServerAddress> servers_;
    size_t current_ = 0;
    MysqlHandle handle_;
    qint64 maxAllowedPacket_ = 0;
    TransferObserver* transferObserver_ = nullptr;
};
