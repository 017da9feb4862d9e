// A connection lost while the program was idle (a server restarted, an idle
// time-out, a session ended by an administrator) is replaced before the next
// command, which is then carried out once; the program finds out without
// asking the server. What a new session is set to, and that it prepares its
// statements anew.
#include "RelayedTable.h"
#include "TableFixture.h"
#include "TestServer.h"

#include <QSysInfo>
#include <QThread>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

class tst_Reconnect : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void lostWhileIdleIsReplacedBeforeTheCommand_data();
    void lostWhileIdleIsReplacedBeforeTheCommand();
    void lostAsTheRequestLeaves_data();
    void lostAsTheRequestLeaves();
    void serverRestartedBetweenTwoReads();
    void statementsArePreparedAnewOnANewConnection();
    void everySessionIsSetUp_data();
    void everySessionIsSetUp();

private:
    bool serverDown_ = false;
};

namespace {

using Step = std::function<void(DocumentTable&)>;
using Check = std::function<void(RelayedTable&)>;

constexpr int documents = 20;
constexpr int window = 5;

QString nameOf(DocumentTable& table)
{
    return table.tTablaficherodescripcion.asString();
}

QByteArray count(TestDatabase& database, const QByteArray& condition)
{
    return database.scalar("SELECT COUNT(*) FROM documentos WHERE " + condition);
}

// Ends the table's session on the server, as a restart or an idle time-out
// would, and waits until the server has closed it.
void endSession(RelayedTable& fixture)
{
    const QByteArray id = QByteArray::number(mysql_thread_id(fixture.connection.handle()));
    fixture.database.exec("KILL " + id);
    QTRY_COMPARE(fixture.database.scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + id),
                 QByteArray("0"));
    // The end of the connection crosses the relay too.
    QThread::msleep(50);
}

// Each command after the steps that lead to it, and what it leaves.
struct Command {
    const char* name;
    Step before;
    Step command;
    Check check;
    bool reads;
};

std::vector<Command> commands()
{
    const Step atWindowEnd = [](DocumentTable& t) { t.moveTo(t.rowCount() - 1); };
    return {
        {"Siguiente across the window's edge", atWindowEnd, [](DocumentTable& t) { t.next(); },
         [](RelayedTable& f) { QCOMPARE(nameOf(f.table), QStringLiteral("documento 6")); }, true},
        {"Actualizar", [](DocumentTable& t) { t.moveTo(2); }, [](DocumentTable& t) { t.refresh(); },
         [](RelayedTable& f) { QCOMPARE(nameOf(f.table), QStringLiteral("documento 3")); }, true},
        {"Buscar",
         [](DocumentTable&) {},
         [](DocumentTable& t) {
             t.find(QStringLiteral("nota 12"), {t.tTablaobservacion.columnIndex()}, TextSearch::Direction::Forward);
         },
         [](RelayedTable& f) { QCOMPARE(nameOf(f.table), QStringLiteral("documento 12")); }, true},
        {"size of the attachment", [](DocumentTable&) {},
         [](DocumentTable& t) { QCOMPARE(t.tTablaficherocontenido.dataSize(), qint64(7)); },
         [](RelayedTable&) {}, true},
        {"stored edit",
         [](DocumentTable& t) {
             t.edit();
             t.tTablaficherodescripcion.setAsString(QStringLiteral("cambiado"));
         },
         [](DocumentTable& t) { t.post(); },
         [](RelayedTable& f) {
             QCOMPARE(count(f.database, "ficherodescripcion = 'cambiado'"), QByteArray("1"));
             QCOMPARE(f.database.rowCount(), documents);
         },
         false},
        {"stored new document",
         [](DocumentTable& t) {
             t.insert();
             t.tTablaficherodescripcion.setAsString(QStringLiteral("nuevo"));
         },
         [](DocumentTable& t) { t.post(); },
         [](RelayedTable& f) {
             QCOMPARE(count(f.database, "ficherodescripcion = 'nuevo'"), QByteArray("1"));
             QCOMPARE(f.database.rowCount(), documents + 1);
         },
         false},
        {"Borrar", [](DocumentTable& t) { t.moveTo(1); }, [](DocumentTable& t) { t.deleteRecord(); },
         [](RelayedTable& f) {
             QCOMPARE(count(f.database, "ficherodescripcion = 'documento 2'"), QByteArray("0"));
             QCOMPARE(f.database.rowCount(), documents - 1);
         },
         false},
    };
}

void addCommandRows()
{
    QTest::addColumn<Step>("before");
    QTest::addColumn<Step>("command");
    QTest::addColumn<Check>("check");
    QTest::addColumn<bool>("reads");
    for (const Command& c : commands())
        QTest::newRow(c.name) << c.before << c.command << c.check << c.reads;
}

// The value of each of the session's status counters named.
QHash<QByteArray, QByteArray> sessionStatus(DbConnection& connection, const QByteArray& like)
{
    MysqlResultHandle result = connection.selectAll("SHOW SESSION STATUS LIKE '" + like + "'");
    QHash<QByteArray, QByteArray> values;
    while (MYSQL_ROW row = mysql_fetch_row(result.get()))
        values.insert(row[0], row[1]);
    return values;
}

}

void tst_Reconnect::cleanup()
{
    if (serverDown_)
        TestServer::start();
    serverDown_ = false;
}

void tst_Reconnect::lostWhileIdleIsReplacedBeforeTheCommand_data()
{
    addCommandRows();
}

void tst_Reconnect::lostWhileIdleIsReplacedBeforeTheCommand()
{
    QFETCH(Step, before);
    QFETCH(Step, command);
    QFETCH(Check, check);
    RelayedTable fixture(documents, window);
    const int login = loginRoundTrips();
    fixture.table.open();
    before(fixture.table);
    endSession(fixture);

    const int start = fixture.relay.roundTrips();
    QCOMPARE(errorOf([&] { command(fixture.table); }), QString());
    check(fixture);
    QCOMPARE(fixture.relay.connections(), 2);
    // Found out without asking: a login, the new session's set-up, then
    // the command itself.
    QVERIFY2(fixture.relay.roundTrips() - start <= login + 2,
             qPrintable(QString::number(fixture.relay.roundTrips() - start)));
}

void tst_Reconnect::lostAsTheRequestLeaves_data()
{
    addCommandRows();
}

void tst_Reconnect::lostAsTheRequestLeaves()
{
    QFETCH(Step, before);
    QFETCH(Step, command);
    QFETCH(Check, check);
    QFETCH(bool, reads);
    RelayedTable fixture(documents, window);
    fixture.table.open();
    before(fixture.table);
    const RecordState state = fixture.table.state();
    const int rows = fixture.database.rowCount();

    fixture.relay.dropAtNextRequest();
    const QString error = errorOf([&] { command(fixture.table); });

    // A read changes nothing, so it is sent again on a new connection. A
    // write is not: the server may have applied it before the connection
    // broke. Here it never got there, and storing again stores it once.
    if (!reads) {
        QVERIFY2(error.startsWith(QLatin1String("SQL Error: ")), qPrintable(error));
        QCOMPARE(fixture.table.state(), state);
        QCOMPARE(fixture.database.rowCount(), rows);
    }
    QCOMPARE(errorOf([&] { command(fixture.table); }), QString());
    check(fixture);
    QCOMPARE(fixture.relay.connections(), 2);
}

void tst_Reconnect::serverRestartedBetweenTwoReads()
{
    RelayedTable fixture(documents, window);
    fixture.table.open();
    fixture.table.last();
    QCOMPARE(nameOf(fixture.table), QStringLiteral("documento 20"));

    TestServer::stop();
    serverDown_ = true;
    TestServer::start();
    serverDown_ = false;

    QCOMPARE(errorOf([&] { fixture.table.first(); }), QString());
    QCOMPARE(nameOf(fixture.table), QStringLiteral("documento 1"));
    fixture.table.moveTo(window - 1);
    fixture.table.next();
    QCOMPARE(nameOf(fixture.table), QStringLiteral("documento 6"));
}

void tst_Reconnect::statementsArePreparedAnewOnANewConnection()
{
    RelayedTable fixture(documents, window);
    fixture.table.open();
    fixture.table.first();
    // Opening read the first window with the statement Primero runs again.
    QCOMPARE(sessionStatus(fixture.connection, "Com_stmt_prepare").value("Com_stmt_prepare"), QByteArray("1"));
    QCOMPARE(sessionStatus(fixture.connection, "Com_stmt_execute").value("Com_stmt_execute"), QByteArray("2"));
    endSession(fixture);

    // Were a statement of the old connection used, the server would not
    // know it.
    QCOMPARE(errorOf([&] { fixture.table.first(); }), QString());
    QCOMPARE(errorOf([&] { fixture.table.first(); }), QString());
    QCOMPARE(fixture.relay.connections(), 2);
    QCOMPARE(sessionStatus(fixture.connection, "Com_stmt_prepare").value("Com_stmt_prepare"), QByteArray("1"));
    QCOMPARE(sessionStatus(fixture.connection, "Com_stmt_execute").value("Com_stmt_execute"), QByteArray("2"));
}

void tst_Reconnect::everySessionIsSetUp_data()
{
    QTest::addColumn<bool>("reconnected");
    QTest::addColumn<bool>("compressed");
    QTest::newRow("opened") << false << false;
    QTest::newRow("after a reconnect") << true << false;
    QTest::newRow("compressed, after a reconnect") << true << true;
}

void tst_Reconnect::everySessionIsSetUp()
{
    QFETCH(bool, reconnected);
    QFETCH(bool, compressed);
    RelayedTable fixture(documents, window);
    fixture.connection.settings().compression = compressed;
    fixture.table.open();
    if (reconnected) {
        endSession(fixture);
        fixture.table.first();
        QCOMPARE(fixture.relay.connections(), 2);
    }
    MysqlResultHandle result = fixture.connection.selectAll(
        "SELECT @@autocommit, @@SESSION.sql_mode, @dossava_autor, @@max_allowed_packet, @@wsrep_on, "
        "@@SESSION.wsrep_sync_wait, @@GLOBAL.wsrep_sync_wait");
    const MYSQL_ROW row = mysql_fetch_row(result.get());
    QCOMPARE(QByteArray(row[0]), QByteArray("1"));
    QVERIFY(QByteArray(row[1]).split(',').contains("STRICT_ALL_TABLES"));
    const passwd* account = getpwuid(geteuid());
    QVERIFY(account);
    QCOMPARE(QString::fromUtf8(row[2]), QString::fromLocal8Bit(account->pw_name) + u'@' + QSysInfo::machineHostName());
    QCOMPARE(fixture.connection.maxAllowedPacket(), QByteArray(row[3]).toLongLong());
    // On a Galera node, reads and writes wait for what the cluster committed
    // before them; elsewhere the setting is left as it was.
    const bool galera = QByteArray(row[4]) == "1";
    QCOMPARE(QByteArray(row[5]), galera ? QByteArray("3") : QByteArray(row[6]));
    QCOMPARE(sessionStatus(fixture.connection, "Compression").value("Compression"),
             compressed ? QByteArray("ON") : QByteArray("OFF"));
}

QTEST_GUILESS_MAIN(tst_Reconnect)
#include "tst_reconnect.moc"
