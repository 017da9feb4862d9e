#pragma once

#include "DelayRelay.h"
#include "TestDatabase.h"

#include "store/DocumentTable.h"

#include <QByteArray>

#include <chrono>

// The documents table reached through a DelayRelay, as over a distant link:
// `documents` entries "documento N" with remarks "nota N" and an attachment,
// the table reading `window` rows at a time. Not opened yet.
struct RelayedTable {
    // Long enough that requests sent together reach the relay before any
    // answer could have come back, so they count as one round trip.
    static constexpr std::chrono::milliseconds oneWay{3};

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

    // The round trips of logging in alone, with the program's encryption
    // settings: one in clear, two with TLS 1.3.
    int loginTrips() const
    {
        DelayRelay bare(quint16(TestDatabase::serverSettings().port), oneWay);
        MysqlHandle mysql(mysql_init(nullptr));
        const unsigned protocol = MYSQL_PROTOCOL_TCP;
        const my_bool enforce = 1;
        mysql_optionsv(mysql.get(), MYSQL_OPT_PROTOCOL, &protocol);
        mysql_optionsv(mysql.get(), MYSQL_OPT_SSL_ENFORCE, &enforce);
        const QByteArray user = connection.settings().user.toUtf8();
        const QByteArray password = connection.settings().password.toUtf8();
        if (!mysql_real_connect(mysql.get(), "127.0.0.1", user.constData(), password.constData(), nullptr,
                                bare.port(), nullptr, 0))
            qFatal("cannot log in through the relay: %s", mysql_error(mysql.get()));
        return bare.roundTrips();
    }

    TestDatabase database;
    DelayRelay relay{quint16(TestDatabase::serverSettings().port), oneWay};
    DbConnection connection;
    DocumentTable table{connection};
};
