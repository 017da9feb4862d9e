#pragma once

#include "common/TlsMode.h"

#include <QString>

// The port a MySQL or MariaDB server listens on unless told otherwise; a
// port of 0 in the settings means this one.
constexpr quint16 defaultServerPort = 3306;

// What the connection needs to reach the server: a plain value, filled from
// the settings file by config/ and used by the connection in store/.
struct ConnectionSettings {
    QString hostName = QStringLiteral("127.0.0.1");
    qint32 port = 0;
    QString database;
    QString user;
    QString password;
    TlsMode tls = TlsMode::Preferred;
    // The CA certificate file that "verificado" checks the server against.
    QString caFile;
    // The client protocol's compression, for slow links.
    bool compression = false;
};
