#pragma once

#include "relay/DelayRelay.h"
#include "TestDatabase.h"

#include "store/DocumentTable.h"

#include <QByteArray>

#include <chrono>

// Long enough that requests sent together reach the relay before any answer
// could have come back, so they count as one round trip.
inline constexpr std::chrono::milliseconds relayDelay{3};

// The round trips of logging in to the test server alone, with the
// program's encryption settings: one in clear, two with TLS 1.3.
inline int loginRoundTrips()
{
    const ConnectionSettings server = TestDatabase::serverSettings();
    DelayRelay relay(quint16(server.port), relayDelay);
    MysqlHandle mysql(mysql_init(nullptr));
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    const my_bool enforce = 1;
    mysql_optionsv(mysql.get(), MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(mysql.get(), MYSQL_OPT_SSL_ENFORCE, &enforce);
    if (!mysql_real_connect(mysql.get(), "127.0.0.1", server.user.toUtf8().constData(),
                            server.password.toUtf8().constData(), nullptr, relay.port(), nullptr, 0))
        qFatal("cannot log in through the relay: %s", mysql_error(mysql.get()));
    return relay.roundTrips();
}

// The documents table reached through a DelayRelay, as over a distant link:
// `documents` entries "documento N" with remarks "nota N" and an attachment,
// the table reading `window` rows at a time. Not opened yet.
struct RelayedTable {
    explicit RelayedTable(int documents, int window, const QByteArray& definition = TestDatabase::standardTable)
        : database(definition)
    {
        for (int i = 1; i <= documents; ++i)
            database.exec("INSERT INTO documentos (ficherodescripcion, observacion, ficherocontenido) VALUES "
                          "('documento " + QByteArray::number(i) + "', 'nota " + QByteArray::number(i) +
                          "', 'adjunto')");
        connection.settings() = database.settings();
        connection.settings().hostName = QStringLiteral("127.0.0.1");
        connection.settings().port = relay.port();
        table.setWindowSize(window);
    }

    TestDatabase database;
    DelayRelay relay{quint16(TestDatabase::serverSettings().port), relayDelay};
    DbConnection connection;
    DocumentTable table{connection};
};
