// Encrypted connections: the three TLS modes against the test server, which
// has a certificate for "localhost" only, and against a server without TLS.
#include "ServerWithoutTls.h"
#include "TestDatabase.h"

#include "common/DossavaError.h"
#include "config/TlsModeText.h"
#include "store/DbConnection.h"

#include <QtTest>

#include <memory>

// Opens a DbConnection in each TlsMode against a server with TLS and one without, and compares the
// error, or its absence, with the row's expectation. withTls builds the settings, openError turns
// the exception into text, and sessionCipher asks the server whether the session is encrypted
// instead of relying on what the client was told to do. The TLS server needs two certificate paths
// from the environment; the plain one is made by the first row that needs it and shared until
// cleanupTestCase. How the modes are written in the settings is tested apart, without a server.
class tst_ConnectionTls : public QObject {
    Q_OBJECT

private slots:
    void modeFromSettingsText_data();
    void modeFromSettingsText();
    void againstServerWithTls_data();
    void againstServerWithTls();
    void againstServerWithoutTls_data();
    void againstServerWithoutTls();
    void cleanupTestCase();

private:
    // Null until a row of againstServerWithoutTls runs; QtTest uses one test object for all rows,
    // so later rows find it made.
    std::unique_ptr<ServerWithoutTls> plainServer_;
};

namespace {

// The server's view of the session: its cipher, empty when in clear.
QByteArray sessionCipher(DbConnection& connection)
{
    MysqlResultHandle result = connection.selectAll("SHOW SESSION STATUS LIKE 'Ssl_cipher'");
    // The row is the variable's name followed by its value. It belongs to the result, so the value
    // is copied into a QByteArray before the handle goes.
    MYSQL_ROW row = mysql_fetch_row(result.get());
    return row && row[1] ? QByteArray(row[1]) : QByteArray("(no row)");
}

// Opens a connection and returns the error text, or "" when it opened.
QString openError(DbConnection& connection)
{
    try {
        connection.open();
    } catch (const DossavaError& error) {
        // A failed open must also leave the connection closed. This text matches no expected
        // error, so the row fails if the connection stays open.
        if (connection.isOpen())
            return QStringLiteral("connection open after an error");
        return error.userMessage();
    }
    return QString();
}

// Takes the settings by value, so the server settings shared by the rows stay as they were.
ConnectionSettings withTls(ConnectionSettings settings, TlsMode mode, const QString& host, const QString& ca)
{
    settings.tls = mode;
    settings.hostName = host;
    settings.caFile = ca;
    return settings;
}

}

void tst_ConnectionTls::modeFromSettingsText_data()
{
    QTest::addColumn<QString>("text");
    // Held as int because -1, for refused, has no TlsMode of its own.
    QTest::addColumn<int>("mode"); // -1: refused
    QTest::newRow("preferido") << "preferido" << int(TlsMode::Preferred);
    QTest::newRow("requerido") << "requerido" << int(TlsMode::Required);
    QTest::newRow("verificado") << "verificado" << int(TlsMode::Verified);
    QTest::newRow("letter case ignored") << "Verificado" << int(TlsMode::Verified);
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("English") << "required" << -1;
    QTest::newRow("a yes") << "1" << -1;
    QTest::newRow("a prefix") << "verif" << -1;
}

void tst_ConnectionTls::modeFromSettingsText()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    try {
        // Fails both ways: a text that should be refused but gives a mode does not equal -1, and a
        // valid text that throws meets the check for -1 in the handler.
        QCOMPARE(int(tlsModeFromText(text)), mode);
    } catch (const DossavaError& error) {
        QCOMPARE(mode, -1);
        QCOMPARE(error.userMessage(),
                 QStringLiteral("'%1' no es un valor válido para TLS (preferido, requerido o verificado)").arg(text));
    }
}

void tst_ConnectionTls::againstServerWithTls_data()
{
    const QString ca = qEnvironmentVariable("DOSSAVA_TEST_TLS_CA");
    const QString otherCa = qEnvironmentVariable("DOSSAVA_TEST_TLS_OTHER_CA");
    QVERIFY2(!ca.isEmpty() && !otherCa.isEmpty(), "run the tests through scripts/test");
    // Both names lead to the same server. The certificate covers only localhost, so connecting by
    // address changes nothing but the host check.
    const QString byAddress = QStringLiteral("127.0.0.1");
    const QString byName = QStringLiteral("localhost");
    QTest::addColumn<ConnectionSettings>("settings");
    QTest::addColumn<QString>("expectedError"); // a prefix; empty: opens encrypted
    const ConnectionSettings server = TestDatabase::serverSettings();
    QTest::newRow("preferido") << withTls(server, TlsMode::Preferred, byAddress, QString()) << QString();
    QTest::newRow("requerido") << withTls(server, TlsMode::Required, byAddress, QString()) << QString();
    // Given the wrong authority and an address outside the certificate, this mode must still
    // connect: it asks for encryption, not for proof of who the server is.
    QTest::newRow("requerido checks no certificate")
        << withTls(server, TlsMode::Required, byAddress, otherCa) << QString();
    QTest::newRow("verificado") << withTls(server, TlsMode::Verified, byName, ca) << QString();
    QTest::newRow("verificado, another authority")
        << withTls(server, TlsMode::Verified, byName, otherCa) << "SQL Error: TLS/SSL error: ";
    // The expected text is longer than in the neighbouring rows, so that a host mismatch is not
    // confused with an unknown authority.
    QTest::newRow("verificado, host not in the certificate")
        << withTls(server, TlsMode::Verified, byAddress, ca)
        << "SQL Error: TLS/SSL error: Validation of SSL server certificate failed";
    // A CA file that cannot be read has to stop the connection, not turn the check off.
    QTest::newRow("verificado, missing CA file")
        << withTls(server, TlsMode::Verified, byName, ca + QStringLiteral(".missing")) << "SQL Error: TLS/SSL error: ";
    QTest::newRow("verificado, system authorities only")
        << withTls(server, TlsMode::Verified, byName, QString()) << "SQL Error: TLS/SSL error: ";
}

void tst_ConnectionTls::againstServerWithTls()
{
    QFETCH(ConnectionSettings, settings);
    QFETCH(QString, expectedError);
    DbConnection connection;
    connection.settings() = settings;
    const QString error = openError(connection);
    if (!expectedError.isEmpty()) {
        // Only the start is compared; what follows is the TLS library's own wording.
        QVERIFY2(error.startsWith(expectedError), qPrintable(error));
        return;
    }
    QCOMPARE(error, QString());
    QVERIFY2(!sessionCipher(connection).isEmpty(), "the session is in clear");

    // A connection lost while idle comes back with the same protection.
    TestDatabase admin(QByteArray{});
    // The id is the server's number for this session, and the KILL comes from a second connection,
    // so the client learns of the loss only when it next uses its own.
    admin.exec("KILL " + QByteArray::number(mysql_thread_id(connection.handle())));
    // Has to notice the loss and connect again. The cipher read afterwards is that of the new
    // session, so a reconnect that dropped the TLS settings would show.
    connection.ensureAlive();
    QVERIFY2(!sessionCipher(connection).isEmpty(), "the session came back in clear");
}

void tst_ConnectionTls::againstServerWithoutTls_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expectedError");
    QTest::newRow("preferido connects in clear") << int(TlsMode::Preferred) << QString();
    QTest::newRow("requerido refuses")
        << int(TlsMode::Required) << "SQL Error: TLS/SSL error: SSL is required, but the server does not support it";
    QTest::newRow("verificado refuses")
        << int(TlsMode::Verified) << "SQL Error: TLS/SSL error: SSL is required, but the server does not support it";
}

void tst_ConnectionTls::againstServerWithoutTls()
{
    // Made on first use, so a run limited to the other tests does not need this server.
    if (!plainServer_)
        plainServer_ = std::make_unique<ServerWithoutTls>();
    QFETCH(int, mode);
    QFETCH(QString, expectedError);
    DbConnection connection;
    connection.settings() = withTls(plainServer_->settings(), TlsMode(mode), QStringLiteral("localhost"),
                                    qEnvironmentVariable("DOSSAVA_TEST_TLS_CA"));
    // Compared whole, unlike the errors of the TLS server: the refusal comes before a certificate
    // is looked at.
    QCOMPARE(openError(connection), expectedError);
    if (expectedError.isEmpty())
        QCOMPARE(sessionCipher(connection), QByteArray());
}

void tst_ConnectionTls::cleanupTestCase()
{
    // Resetting a null pointer does nothing, so this also holds when no row needed the server.
    plainServer_.reset();
}

QTEST_GUILESS_MAIN(tst_ConnectionTls)
#include "tst_connectiontls.moc"
