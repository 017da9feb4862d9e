#pragma once

#include "common/ConnectionSettings.h"

#include <QByteArrayList>
#include <QStringList>
#include <QTemporaryDir>

// A second, throw-away MariaDB server started without TLS, as an old or
// unconfigured server would run, with the test user of the main server.
// Started by the constructor (a few seconds), stopped by the destructor.
class ServerWithoutTls {
public:
    // `options`: mariadbd options besides those of the scripts' servers.
    explicit ServerWithoutTls(const QStringList& options = {});
    ~ServerWithoutTls();
    ServerWithoutTls(const ServerWithoutTls&) = delete;
    ServerWithoutTls& operator=(const ServerWithoutTls&) = delete;

    // The address and the account, with no database chosen.
    ConnectionSettings settings() const;
    // Runs statements as the server's administrator.
    void administer(const QByteArrayList& statements);

private:
    void createTestUser();
    void stop() noexcept;

    QTemporaryDir folder_;
    qint32 port_ = 0;
};
