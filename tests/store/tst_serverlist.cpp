/*
 * Checks how the text of the server setting becomes a list of addresses, and how one address is
 * shown to the user. parseServerList() splits the text at commas and gives a default port to items
 * without one; it either returns the whole list or throws a DossavaError whose message quotes the
 * item at fault. serverLabel() goes the other way, from an address to host:port. Each test takes
 * its cases from the _data slot of the same name, and the cases share no state.
 */
#include "common/DossavaError.h"
#include "store/ServerList.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using Servers = std::vector<ServerAddress>;
// The test data table stores its cells by metatype, so both types must be declared before
// addColumn and QFETCH use them. The alias gives the vector a single name for all three places.
Q_DECLARE_METATYPE(Servers)
Q_DECLARE_METATYPE(ServerAddress)

class TstServerList : public QObject {
    Q_OBJECT

private slots:
    void readsList_data();
    void readsList();
    void refusesItemNamingIt_data();
    void refusesItemNamingIt();
    void labelsServer_data();
    void labelsServer();
};

void TstServerList::readsList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Servers>("expected");

    // "Puerto" gives 3307 to every item without a port of its own.
    QTest::newRow("one host") << u"db1.example.lan"_s << Servers{{u"db1.example.lan"_s, 3307}};
    // Empty text as a whole gives one server with an empty host, not an empty list. An empty item
    // between commas is refused further down.
    QTest::newRow("empty: the library's own default host, as always") << QString() << Servers{{QString(), 3307}};
    // Without a comma the blank is kept as part of the name. The same "db 1" is refused once it
    // stands in a list.
    QTest::newRow("one host with a blank goes as written") << u"db 1"_s << Servers{{u"db 1"_s, 3307}};
    QTest::newRow("one host with a port") << u"db1:4306"_s << Servers{{u"db1"_s, 4306}};
    // The colons of a bare IPv6 address must not be taken for the one before a port, which would
    // read "::1" as port 1.
    QTest::newRow("bare IPv6 address") << u"::1"_s << Servers{{u"::1"_s, 3307}};
    QTest::newRow("bracketed IPv6 address") << u"[::1]"_s << Servers{{u"::1"_s, 3307}};
    // The brackets go and the zone after the percent sign stays in the host.
    QTest::newRow("bracketed IPv6 with a port") << u"[fe80::1%eth0]:4306"_s << Servers{{u"fe80::1%eth0"_s, 4306}};
    QTest::newRow("several, blanks around items")
        << u"db1.example.lan, db2.example.lan:3308 ,\t192.168.1.20"_s
        << Servers{{u"db1.example.lan"_s, 3307}, {u"db2.example.lan"_s, 3308}, {u"192.168.1.20"_s, 3307}};
    QTest::newRow("several IPv6") << u"[::1]:4306,::2,[::3]"_s
                                  << Servers{{u"::1"_s, 4306}, {u"::2"_s, 3307}, {u"::3"_s, 3307}};
    QTest::newRow("same host, several ports") << u"127.0.0.1:4306,127.0.0.1:4307"_s
                                              << Servers{{u"127.0.0.1"_s, 4306}, {u"127.0.0.1"_s, 4307}};
    // Both ends of the valid range, 1 and 65535; 0 and 65536 are refused below.
    QTest::newRow("largest port") << u"a:65535,b:1"_s << Servers{{u"a"_s, 65535}, {u"b"_s, 1}};
}

// The default passed is 3307, not MySQL's usual 3306, so a result that ignored the argument would
// show.
void TstServerList::readsList()
{
    QFETCH(QString, text);
    QFETCH(Servers, expected);
    QCOMPARE(parseServerList(text, 3307), expected);
}

// The whole message is compared. Items are counted from 1, and the list or the item is quoted as
// typed, blanks included.
void TstServerList::refusesItemNamingIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty item") << u"db1,,db3"_s << u"El servidor número 2 de la lista 'db1,,db3' está vacío (Servidor)"_s;
    QTest::newRow("blank item") << u"db1, "_s << u"El servidor número 2 de la lista 'db1, ' está vacío (Servidor)"_s;
    QTest::newRow("leading comma") << u",db1"_s << u"El servidor número 1 de la lista ',db1' está vacío (Servidor)"_s;
    QTest::newRow("port not a number") << u"db1, db2:x1"_s << u"'db2:x1' no lleva un número de puerto válido (de 1 a 65535)"_s;
    QTest::newRow("port missing") << u"db1:"_s << u"'db1:' no lleva un número de puerto válido (de 1 a 65535)"_s;
    QTest::newRow("port zero") << u"db1:0,db2"_s << u"'db1:0' no lleva un número de puerto válido (de 1 a 65535)"_s;
    QTest::newRow("port too large") << u"db1,db2:65536"_s << u"'db2:65536' no lleva un número de puerto válido (de 1 a 65535)"_s;
    // 68842 - 65536 = 3306, so a port cut to 16 bits before the range check would pass for a valid
    // one.
    QTest::newRow("port wraps 16 bits") << u"db1:68842"_s << u"'db1:68842' no lleva un número de puerto válido (de 1 a 65535)"_s;
    // CEA in hexadecimal is 3306. This port and the two after it could slip through a lenient
    // number conversion; digits alone are accepted.
    QTest::newRow("hexadecimal port") << u"db1:$CEA"_s << u"'db1:$CEA' no lleva un número de puerto válido (de 1 a 65535)"_s;
    QTest::newRow("signed port") << u"db1:+3306"_s << u"'db1:+3306' no lleva un número de puerto válido (de 1 a 65535)"_s;
    QTest::newRow("blank before port") << u"db1: 3306"_s << u"'db1: 3306' no lleva un número de puerto válido (de 1 a 65535)"_s;
    QTest::newRow("bracket left open") << u"db1, [::1:4306"_s << u"'[::1:4306' abre un corchete que no cierra"_s;
    QTest::newRow("text after bracket") << u"[::1]4306"_s << u"'[::1]4306' no es un nombre de servidor válido"_s;
    QTest::newRow("empty brackets") << u"[]:4306"_s << u"'[]:4306' no es un nombre de servidor válido"_s;
    QTest::newRow("port without host") << u":4306,db2"_s << u"':4306' no es un nombre de servidor válido"_s;
    QTest::newRow("blank inside a name of a list") << u"db 1,db2"_s << u"'db 1' no es un nombre de servidor válido"_s;
    QTest::newRow("closing bracket only") << u"::1]"_s << u"'::1]' no es un nombre de servidor válido"_s;
}

void TstServerList::refusesItemNamingIt()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        parseServerList(text, 3307);
        // Reached when the text was accepted. An exception of another type is not caught here and
        // fails the test as well.
        QFAIL("no exception thrown");
    } catch (const DossavaError& error) {
        QCOMPARE(error.userMessage(), message);
    }
}

void TstServerList::labelsServer_data()
{
    QTest::addColumn<ServerAddress>("server");
    QTest::addColumn<QString>("label");

    QTest::newRow("name") << ServerAddress{u"db1"_s, 4306} << u"db1:4306"_s;
    // An IPv6 host gets its brackets back, or its last group could not be told from the port.
    QTest::newRow("IPv6 in brackets") << ServerAddress{u"::1"_s, 4306} << u"[::1]:4306"_s;
    QTest::newRow("port 0 is the default") << ServerAddress{u"db1"_s, 0} << u"db1:3306"_s;
}

void TstServerList::labelsServer()
{
    QFETCH(ServerAddress, server);
    QFETCH(QString, label);
    QCOMPARE(serverLabel(server), label);
}

QTEST_GUILESS_MAIN(TstServerList)
#include "tst_serverlist.moc"
