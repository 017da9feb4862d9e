// Several servers in "Servidor": which one the connection opens on, what it
// says when none takes it, where a reconnect goes, and the one retry of a
// write that lost a conflict. The cases that need a second live server run
// against the Galera cluster of `scripts/test --galera` and are skipped
// without it.
#include "TableFixture.h"
#include "TestServer.h"

#include "relay/PacingRelay.h"

#include "store/DocumentTable.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <functional>
#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class tst_Failover : public QObject {
    Q_OBJECT

private slots:
    void opensOnFirstServerThatTakesLogin_data();
    void opensOnFirstServerThatTakesLogin();
    void errorNamesServerOfLastError_data();
    void errorNamesServerOfLastError();
    void reconnectSkipsServerThatRefuses();
    void reconnectGoesOnToTheNextServerListed();
    void conflictingWriteRunsOnceMore_data();
    void conflictingWriteRunsOnceMore();
    void clusterNodeStoppedAtStartUpAndAtReconnect();
    void reconnectStaysOnCurrentNode();
    void nodeOutsideClusterIsSkipped();
};

namespace {

// A port of 127.0.0.1 where nothing listens: connecting is refused at once.
// The system hands out a free one, which is let go again unused.
QString refusingPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        qFatal("cannot find a free port");
    ::close(socket);
    return QString::number(ntohs(address.sin_port));
}

QString testPort()
{
    return qEnvironmentVariable("DOSSAVA_TEST_PORT");
}

QString local(const QString& port)
{
    return QStringLiteral("127.0.0.1:") + port;
}

ConnectionSettings listing(const TestDatabase& database, const QString& servers)
{
    ConnectionSettings settings = database.settings();
    settings.hostName = servers;
    return settings;
}

// The port of the server a connection is on, as that server says.
QByteArray serverPort(DbConnection& connection)
{
    MysqlResultHandle result = connection.selectAll("SELECT @@port");
    return mysql_fetch_row(result.get())[0];
}

// Ends the program's session from outside, as a server restart or an idle
// time-out would.
void killSession(TestDatabase& database, DbConnection& connection)
{
    database.exec("KILL " + QByteArray::number(mysql_thread_id(connection.handle())));
    for (int i = 0; i < 100 && mysql_ping(connection.handle()) == 0; ++i)
        QThread::msleep(10);
}

bool clusterRunning()
{
    return !TestServer::galeraNodePort(3).isEmpty();
}

void waitUntil(const std::function<bool()>& condition, const char* what)
{
    const QDeadlineTimer deadline(120000);
    while (!condition()) {
        if (deadline.hasExpired())
            qFatal("waited two minutes in vain: %s", what);
        QThread::msleep(200);
    }
}

QByteArray statusOf(DbConnection& connection, const QByteArray& name)
{
    MysqlResultHandle result = connection.selectAll("SHOW STATUS LIKE '" + name + "'");
    return mysql_fetch_row(result.get())[1];
}

// Node 1 sees the cluster with all three nodes again, as after a node joined.
void waitForWholeCluster(TestDatabase& database)
{
    waitUntil([&] { return database.scalar("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                                           "WHERE VARIABLE_NAME = 'WSREP_CLUSTER_SIZE'") == "3"; },
              "the cluster has three nodes");
}

}

void tst_Failover::opensOnFirstServerThatTakesLogin_data()
{
    QTest::addColumn<QString>("servers");

    const QString refusing = local(refusingPort());
    QTest::newRow("first refuses") << refusing + QStringLiteral(", ") + local(testPort());
    QTest::newRow("first two refuse, last by Puerto") << refusing + QStringLiteral(",") + refusing + QStringLiteral(",127.0.0.1");
    QTest::newRow("first answers") << local(testPort()) + QStringLiteral(",") + refusing;
}

void tst_Failover::opensOnFirstServerThatTakesLogin()
{
    QFETCH(QString, servers);
    TestDatabase database;
    DbConnection connection;
    connection.settings() = listing(database, servers);
    connection.open();
    QCOMPARE(QString::fromUtf8(serverPort(connection)), testPort());
    QCOMPARE(QString::number(connection.currentServer().port), testPort());
}

void tst_Failover::errorNamesServerOfLastError_data()
{
    QTest::addColumn<QString>("servers");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");

    const QString refusing = refusingPort();
    const QString alsoRefusing = refusingPort();
    QTest::newRow("all refuse") << local(refusing) + QStringLiteral(",") + local(alsoRefusing) << QString()
                                << QStringLiteral("SQL Error: Can't connect to server on '127.0.0.1'")
                                << QStringLiteral(" (servidor 127.0.0.1:%1)").arg(alsoRefusing);
    QTest::newRow("last refuses the login") << local(refusing) + QStringLiteral(",") + local(testPort())
                                            << QStringLiteral("wrong")
                                            << QStringLiteral("SQL Error: Access denied for user")
                                            << QStringLiteral(" (servidor 127.0.0.1:%1)").arg(testPort());
    // One server is reported as the client library words it, as always.
    QTest::newRow("a single server") << local(refusing) << QString()
                                     << QStringLiteral("SQL Error: Can't connect to server on '127.0.0.1'")
                                     << QStringLiteral(")");
}

void tst_Failover::errorNamesServerOfLastError()
{
    QFETCH(QString, servers);
    QFETCH(QString, password);
    QFETCH(QString, start);
    QFETCH(QString, end);
    TestDatabase database;
    DbConnection connection;
    connection.settings() = listing(database, servers);
    if (!password.isEmpty())
        connection.settings().password = password;
    const QString message = errorOf([&] { connection.open(); });
    QVERIFY2(message.startsWith(start), qPrintable(message));
    QVERIFY2(message.endsWith(end), qPrintable(message));
    QVERIFY(!message.contains(QStringLiteral("servidor")) || servers.contains(u','));
    QVERIFY(!connection.isOpen());
}

void tst_Failover::reconnectSkipsServerThatRefuses()
{
    TableFixture fixture(1);
    fixture.table.close();
    fixture.connection.close();
    fixture.connection.settings() = listing(fixture.database, local(refusingPort()) + QStringLiteral(",") + local(testPort()));
    fixture.table.open();

    killSession(fixture.database, fixture.connection);
    fixture.table.insert();
    fixture.table.tTablaficherodescripcion.setAsString(QStringLiteral("tras reconectar"));
    fixture.table.post();
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM documentos WHERE ficherodescripcion = 'tras reconectar'"),
             QByteArray("1"));
    QCOMPARE(QString::fromUtf8(serverPort(fixture.connection)), testPort());
}

void tst_Failover::reconnectGoesOnToTheNextServerListed()
{
    // A relay stands for a first server that goes away after the window
    // opened on it; the second one listed is the same server, reached directly.
    std::optional<PacingRelay> firstServer(std::in_place, testPort().toUShort(), 0);
    TableFixture fixture(1);
    fixture.table.close();
    fixture.connection.close();
    fixture.connection.settings() = listing(
        fixture.database, local(QString::number(firstServer->port())) + QStringLiteral(",") + local(testPort()));
    fixture.table.open();
    QCOMPARE(fixture.connection.currentServer().port, firstServer->port());

    firstServer->cutAll();
    firstServer.reset();
    fixture.table.insert();
    fixture.table.tTablaficherodescripcion.setAsString(QStringLiteral("por el segundo"));
    QCOMPARE(errorOf([&] { fixture.table.post(); }), QString());

    QCOMPARE(QString::number(fixture.connection.currentServer().port), testPort());
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM documentos WHERE ficherodescripcion = 'por el segundo'"),
             QByteArray("1"));
}

void tst_Failover::conflictingWriteRunsOnceMore_data()
{
    QTest::addColumn<QByteArray>("event");
    QTest::addColumn<std::function<void(DocumentTable&)>>("operation");
    QTest::addColumn<int>("conflicts");
    QTest::addColumn<QByteArray>("rowsAfter");

    const std::function<void(DocumentTable&)> postNew = [](DocumentTable& table) {
        table.insert();
        table.tTablaficherodescripcion.setAsString(QStringLiteral("nuevo"));
        table.post();
    };
    const std::function<void(DocumentTable&)> postChange = [](DocumentTable& table) {
        table.edit();
        table.tTablaficherodescripcion.setAsString(QStringLiteral("nuevo"));
        table.post();
    };
    const std::function<void(DocumentTable&)> remove = [](DocumentTable& table) { table.deleteRecord(); };

    // A conflict the server reports once is overcome; one it keeps reporting
    // (three times here) is shown. After the write: the rows, or for the
    // change the rows named "nuevo".
    QTest::newRow("new record, one conflict") << QByteArray("INSERT") << postNew << 1 << QByteArray("2");
    QTest::newRow("new record, lasting conflict") << QByteArray("INSERT") << postNew << 3 << QByteArray("1");
    QTest::newRow("changed record, one conflict") << QByteArray("UPDATE") << postChange << 1 << QByteArray("1");
    QTest::newRow("changed record, lasting conflict") << QByteArray("UPDATE") << postChange << 3 << QByteArray("0");
    QTest::newRow("delete, one conflict") << QByteArray("DELETE") << remove << 1 << QByteArray("0");
    QTest::newRow("delete, lasting conflict") << QByteArray("DELETE") << remove << 3 << QByteArray("1");
}

void tst_Failover::conflictingWriteRunsOnceMore()
{
    QFETCH(QByteArray, event);
    QFETCH(std::function<void(DocumentTable&)>, operation);
    QFETCH(int, conflicts);
    QFETCH(QByteArray, rowsAfter);

    // The server's answer to a write that lost to another node's, given by a
    // trigger the set number of times. The count lives in a MEMORY table,
    // which the rollback of the failed write leaves alone.
    TableFixture fixture(1, TestDatabase::standardTable,
                         {"CREATE TABLE conflicts (pending INT NOT NULL) ENGINE=MEMORY",
                          "INSERT INTO conflicts VALUES (" + QByteArray::number(conflicts) + ")",
                          "CREATE TRIGGER lose_conflict BEFORE " + event + " ON documentos FOR EACH ROW BEGIN "
                          " IF (SELECT pending FROM conflicts) > 0 THEN"
                          "  UPDATE conflicts SET pending = pending - 1;"
                          "  SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213,"
                          "   MESSAGE_TEXT = 'Deadlock found when trying to get lock; try restarting transaction';"
                          " END IF; END"});
    const QString message = errorOf([&] { operation(fixture.table); });

    const bool stored = conflicts == 1;
    QCOMPARE(message, stored ? QString()
                             : QStringLiteral("SQL Error: Deadlock found when trying to get lock; try restarting "
                                              "transaction"));
    // Run twice at most, whatever the server keeps answering.
    QCOMPARE(fixture.database.scalar("SELECT pending FROM conflicts"), QByteArray::number(conflicts - qMin(conflicts, 2)));
    const QByteArray counted = event == "UPDATE" ? "SELECT COUNT(*) FROM documentos WHERE ficherodescripcion = 'nuevo'"
                                                 : "SELECT COUNT(*) FROM documentos";
    QCOMPARE(fixture.database.scalar(counted), rowsAfter);
    // A failed post keeps what the user typed, ready to be stored again.
    QCOMPARE(fixture.table.isEditing(), !stored && event != "DELETE");
}

void tst_Failover::clusterNodeStoppedAtStartUpAndAtReconnect()
{
    if (!clusterRunning())
        QSKIP("needs the Galera cluster of scripts/test --galera");
    // Nodes 3 and 2 are listed, so that node 1, which every other test uses,
    // stays up.
    const QString nodes = local(TestServer::galeraNodePort(3)) + QStringLiteral(",") + local(TestServer::galeraNodePort(2));
    TableFixture fixture(0);
    DbConnection connection;
    connection.settings() = listing(fixture.database, nodes);
    DocumentTable table(connection);
    table.open();
    QCOMPARE(QString::fromUtf8(serverPort(connection)), TestServer::galeraNodePort(3));

    table.insert();
    table.tTablaficherodescripcion.setAsString(QStringLiteral("por el nodo 3"));
    table.post();

    auto restart = qScopeGuard([&] {
        TestServer::startGaleraNode(3);
        waitForWholeCluster(fixture.database);
    });
    TestServer::stopGaleraNode(3);

    // The reconnect before the next post skips the stopped node.
    table.insert();
    table.tTablaficherodescripcion.setAsString(QStringLiteral("por el nodo 2"));
    table.post();
    QCOMPARE(QString::fromUtf8(serverPort(connection)), TestServer::galeraNodePort(2));
    // What went through node 3 is read back through node 2.
    table.refresh();
    QStringList names;
    for (table.first(); names.size() < table.rowCount(); table.next())
        names << table.tTablaficherodescripcion.asString();
    names.sort();
    QCOMPARE(names, QStringList({QStringLiteral("por el nodo 2"), QStringLiteral("por el nodo 3")}));

    // A program started now skips the stopped node as well.
    DbConnection later;
    later.settings() = listing(fixture.database, nodes);
    later.open();
    QCOMPARE(QString::fromUtf8(serverPort(later)), TestServer::galeraNodePort(2));
}

void tst_Failover::reconnectStaysOnCurrentNode()
{
    if (!clusterRunning())
        QSKIP("needs the Galera cluster of scripts/test --galera");
    TableFixture fixture(1);
    fixture.table.close();
    fixture.connection.close();
    fixture.connection.settings() = listing(
        fixture.database, local(TestServer::galeraNodePort(2)) + QStringLiteral(",") + local(testPort()));
    {
        TestServer::stopGaleraNode(2);
        auto restart = qScopeGuard([&] {
            TestServer::startGaleraNode(2);
            waitForWholeCluster(fixture.database);
        });
        fixture.table.open();
    }
    QCOMPARE(QString::fromUtf8(serverPort(fixture.connection)), testPort());

    // Node 2 is back, first in the list; the reconnect stays where the
    // program's writes already are.
    killSession(fixture.database, fixture.connection);
    fixture.table.edit();
    fixture.table.tTablaficherodescripcion.setAsString(QStringLiteral("cambiado"));
    fixture.table.post();
    QCOMPARE(QString::fromUtf8(serverPort(fixture.connection)), testPort());
}

void tst_Failover::nodeOutsideClusterIsSkipped()
{
    if (!clusterRunning())
        QSKIP("needs the Galera cluster of scripts/test --galera");
    TestDatabase database;
    // Node 3 cut off from the others takes logins but no longer serves the
    // catalogue (wsrep_ready OFF, statements refused with error 1047).
    DbConnection node3;
    node3.settings() = TestDatabase::serverSettings();
    node3.settings().port = TestServer::galeraNodePort(3).toInt();
    node3.open();
    node3.execute("SET GLOBAL wsrep_provider_options = 'gmcast.isolate=1'");
    auto rejoin = qScopeGuard([&] {
        node3.execute("SET GLOBAL wsrep_provider_options = 'gmcast.isolate=0'");
        waitForWholeCluster(database);
    });
    waitUntil([&] { return statusOf(node3, "wsrep_ready") == "OFF"; }, "node 3 is outside the cluster");

    DbConnection connection;
    connection.settings() = listing(database, local(TestServer::galeraNodePort(3)) + QStringLiteral(",") + local(testPort()));
    connection.open();
    QCOMPARE(QString::fromUtf8(serverPort(connection)), testPort());

    DbConnection onlyNode3;
    onlyNode3.settings() = listing(database, local(TestServer::galeraNodePort(3)));
    const QString message = errorOf([&] { onlyNode3.open(); });
    QVERIFY2(message.startsWith(QStringLiteral("SQL Error: ")) && message.contains(QStringLiteral("WSREP")),
             qPrintable(message));
}

QTEST_GUILESS_MAIN(tst_Failover)
#include "tst_failover.moc"
