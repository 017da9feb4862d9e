// Faults of the server while the program runs: whatever the user typed or
// attached survives until it can be stored.
#include "TableFixture.h"
#include "TableOperations.h"
#include "TestServer.h"
#include "WindowFixture.h"

#include "ui/DbEdit.h"
#include "ui/DbNavigator.h"

#include <QCryptographicHash>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <thread>

class tst_ServerFaults : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void serverStoppedWhileEditing_data();
    void serverStoppedWhileEditing();
    void windowKeepsWorkingWithoutServer();
    void downloadNeedsServer();
    void idleTimeOutIsNotAnError();
    void serverKilledDuringPost();

private:
    bool serverDown_ = false;
};

namespace {

struct Fixture : TableFixture {
    Fixture() : TableFixture(2) { table.setAfterInsert(stampCreationDate); }
};

// Whether the server is running an INSERT into this database: the statement
// is executed only once all of its data has arrived.
bool insertRunsOnServer(TestDatabase& database)
{
    try {
        return database.scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '" + database.name() +
                               "' AND COMMAND = 'Execute' AND INFO LIKE 'INSERT%'") != "0";
    } catch (const std::exception&) {
        return false;
    }
}

}

void tst_ServerFaults::cleanup()
{
    if (serverDown_)
        TestServer::start();
    serverDown_ = false;
}

void tst_ServerFaults::serverStoppedWhileEditing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("post") << "post";
    QTest::newRow("move that posts") << "next";
    QTest::newRow("refresh") << "refresh";
    QTest::newRow("insert that posts") << "insert";
}

void tst_ServerFaults::serverStoppedWhileEditing()
{
    QFETCH(QString, operation);
    Fixture fixture;
    DocumentTable& table = fixture.table;
    table.edit();
    table.tTablaficherodescripcion.setAsString(QStringLiteral("uno editado"));
    table.tTablaficherocontenido.setAsBytes("adjunto");

    TestServer::stop();
    serverDown_ = true;
    const QString error = errorOf([&] { TableOperations::run(table, operation); });
    QVERIFY2(error.startsWith(QLatin1String("SQL Error: ")), qPrintable(error));
    QCOMPARE(table.state(), RecordState::Edit);
    QCOMPARE(table.tTablaficherodescripcion.asString(), QStringLiteral("uno editado"));
    QCOMPARE(table.rowCount(), 2);

    TestServer::start();
    serverDown_ = false;
    table.post();
    QCOMPARE(table.state(), RecordState::Browse);
    fixture.database.reconnect();
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM documentos WHERE ficherodescripcion = 'uno editado' "
                                     "AND ficherocontenido = 'adjunto'"),
             QByteArray("1"));
    QCOMPARE(fixture.database.rowCount(), 2);
}

void tst_ServerFaults::windowKeepsWorkingWithoutServer()
{
    WindowFixture fixture(3);
    TformMenuPrincipal& window = *fixture.window;
    TestServer::stop();
    serverDown_ = true;

    // Moving between rows already read needs no server.
    window.navigator()->button(DbNavigator::Next)->click();
    QCOMPARE(window.nameEdit()->text(), QStringLiteral("documento 2"));
    QVERIFY(fixture.dialogs.errors().isEmpty());

    // Attaching works in memory; storing fails and keeps everything.
    fixture.dialogs.filesToOpen.push_back(writeFile(fixture.folder, QStringLiteral("nota.txt"), "texto"));
    window.attachButton()->click();
    window.navigator()->button(DbNavigator::Post)->click();
    fixture.dialogs.confirmAnswers.push_back(true);
    window.navigator()->button(DbNavigator::Delete)->click();
    const QStringList errors = fixture.dialogs.errors();
    QCOMPARE(errors.size(), 2);
    for (const QString& error : errors)
        QVERIFY2(error.startsWith(QLatin1String("SQL Error: ")), qPrintable(error));
    QCOMPARE(window.tTabla().state(), RecordState::Edit);
    QCOMPARE(window.tTabla().tTablaficherocontenido.asBytes(), QByteArray("texto"));

    TestServer::start();
    serverDown_ = false;
    window.navigator()->button(DbNavigator::Post)->click();
    QCOMPARE(fixture.dialogs.errors().size(), 2);
    fixture.database.reconnect();
    // The key as read: a Galera cluster steps AUTO_INCREMENT by its size.
    const QByteArray codigo = window.tTabla().tTablacodigo.asString().toUtf8();
    QCOMPARE(fixture.database.scalar("SELECT ficherocontenido FROM documentos WHERE codigo = " + codigo),
             QByteArray("texto"));
}

void tst_ServerFaults::downloadNeedsServer()
{
    WindowFixture fixture(1);
    fixture.database.exec("UPDATE documentos SET ficherocontenido = 'guardado'");
    TformMenuPrincipal& window = *fixture.window;
    window.tTabla().refresh();
    TestServer::stop();
    serverDown_ = true;

    // The attachment is read when it is downloaded: without the server there is nothing to write.
    const QString target = fixture.folder.filePath(QStringLiteral("descarga.bin"));
    fixture.dialogs.filesToSave.push_back(target);
    window.downloadButton()->click();
    const QStringList errors = fixture.dialogs.errors();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.front().startsWith(QLatin1String("SQL Error: ")), qPrintable(errors.front()));
    QVERIFY(fixture.dialogs.saveDialogInitialNames.isEmpty());
    QVERIFY(!QFileInfo::exists(target));
}

void tst_ServerFaults::idleTimeOutIsNotAnError()
{
    TestDatabase database;
    database.exec("INSERT INTO documentos (ficherodescripcion) VALUES ('uno')");
    // Connections made now end after two idle seconds.
    database.exec("SET GLOBAL wait_timeout = 2");
    DbConnection connection;
    connection.settings() = database.settings();
    DocumentTable table(connection);
    const QString opened = errorOf([&] { table.open(); });
    database.exec("SET GLOBAL wait_timeout = 28800");
    QCOMPARE(opened, QString());

    table.edit();
    table.tTablaobservacion.setAsString(QStringLiteral("escrito antes de la pausa"));
    // Until the server has ended the table's idle session, the only one on
    // this database besides the fixture's own.
    const QByteArray tableSessions = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '" +
                                     database.name() + "' AND ID <> CONNECTION_ID()";
    QCOMPARE(database.scalar(tableSessions), QByteArray("1"));
    QTRY_COMPARE_WITH_TIMEOUT(database.scalar(tableSessions), QByteArray("0"), 30000);
    QCOMPARE(errorOf([&] { table.post(); }), QString());
    QCOMPARE(database.scalar("SELECT observacion FROM documentos"), QByteArray("escrito antes de la pausa"));
}

void tst_ServerFaults::serverKilledDuringPost()
{
    Fixture fixture;
    DocumentTable& table = fixture.table;
    QByteArray attachment(8 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < attachment.size(); ++i)
        attachment[i] = char((i * 7919) >> 3);
    table.insert();
    table.tTablaficherocontenido.setAsBytes(attachment);

    // Another session holds the gap a new row needs, so the INSERT waits
    // on the server with all its data sent, and dies there.
    fixture.database.exec("START TRANSACTION");
    fixture.database.exec("SELECT * FROM documentos WHERE codigo > 0 FOR UPDATE");
    // The fixture's session is not used again until the killer is joined.
    bool insertReachedServer = false;
    std::thread killer([&database = fixture.database, &insertReachedServer] {
        insertReachedServer = QTest::qWaitFor([&] { return insertRunsOnServer(database); }, 30000);
        TestServer::kill();
    });
    const QString error = errorOf([&] { table.post(); });
    killer.join();
    serverDown_ = true;
    QVERIFY(insertReachedServer);
    QVERIFY2(error.startsWith(QLatin1String("SQL Error: ")), qPrintable(error));
    QCOMPARE(table.state(), RecordState::Insert);
    QVERIFY(table.tTablaficherocontenido.asBytes() == attachment);

    TestServer::start();
    serverDown_ = false;
    fixture.database.reconnect();
    QCOMPARE(fixture.database.rowCount(), 2);
    table.post();
    QCOMPARE(fixture.database.rowCount(), 3);
    QCOMPARE(fixture.database.scalar("SELECT MD5(ficherocontenido) FROM documentos WHERE ficherocontenido IS NOT NULL"),
             QCryptographicHash::hash(attachment, QCryptographicHash::Md5).toHex());
}

QTEST_MAIN(tst_ServerFaults)
#include "tst_serverfaults.moc"
