#pragma once

#include "store/ConnectionSettings.h"
#include "store/MysqlHandles.h"
#include "store/TransferObserver.h"

#include <QByteArray>

// The program's one connection to the server: TCP always, auto-commit on,
// strict SQL mode, utf8mb4 on the wire. Settings are applied before open().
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
    // lost, connects again once with the same settings.
    void ensureAlive();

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
    MysqlHandle connect();
    void configureSession(st_mysql* mysql);
    static void runOn(st_mysql* mysql, const QByteArray& sql);

    ConnectionSettings settings_;
    MysqlHandle handle_;
    qint64 maxAllowedPacket_ = 0;
    TransferObserver* transferObserver_ = nullptr;
};
