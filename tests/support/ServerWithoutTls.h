#pragma once

#include "common/ConnectionSettings.h"

#include <QTemporaryDir>

// A second, throw-away MariaDB server started without TLS, as an old or
// unconfigured server would run, with the test user of the main server.
// Started by the constructor (a few seconds), stopped by the destructor.
class ServerWithoutTls {
public:
    ServerWithoutTls();
    ~ServerWithoutTls();
    ServerWithoutTls(const ServerWithoutTls&) = delete;
    ServerWithoutTls& operator=(const ServerWithoutTls&) = delete;

    // The address and the account, with no database chosen.
    ConnectionSettings settings() const;

private:
    void createTestUser();
    void stop() noexcept;

    QTemporaryDir folder_;
    qint32 port_ = 0;
};
