// The settings file to the connection settings: each key read once, in start-up
// order, and a value that does not convert stopping the reading where it is.
#include "common/DossavaError.h"
#include "config/ConnectionSettingsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Test data columns keep their values through the meta-type system, which has to know the enum.
Q_DECLARE_METATYPE(TlsMode)

class tst_ConnectionSettings : public QObject {
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void badValueStopsTheReading_data();
    void badValueStopsTheReading();
    void compression_data();
    void compression();

private:
    QString writeSettings(const QByteArray& content);
    QTemporaryDir folder_;
};

// Every row overwrites the same file, so Truncate matters: the tail of a longer earlier row would
// otherwise be read as settings. A failed write ends the program through qFatal, because QVERIFY
// contains a plain return and cannot be used in a function that returns a value.
QString tst_ConnectionSettings::writeSettings(const QByteArray& content)
{
    const QString path = folder_.filePath(u"dossava.INI"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        qFatal("cannot write the settings file");
    return path;
}

void tst_ConnectionSettings::values_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected"); // host, port, database, user, password, CA
    QTest::addColumn<TlsMode>("tls");
    // A null QByteArray, as opposed to an empty one, marks the row that runs without a file. The
    // expected values are thus the defaults.
    QTest::newRow("no file") << QByteArray()
                             << QStringList{u"127.0.0.1"_s, u"3306"_s, u"dossava"_s, u"root"_s, QString(), QString()}
                             << TlsMode::Preferred;
    // The bytes E1 and F1 are á and ñ in Windows-1252. The literal is split after F1 because the
    // "a" that follows would be taken as another hex digit. The port is hexadecimal: $CEB is
    // 12*256 + 14*16 + 11 = 3307.
    QTest::newRow("every key")
        << "[BD]\r\nServidor=db.local\r\nPuerto=$CEB\r\nCat\xE1logo=oficina\r\nUsuario=ana\r\nContrase\xF1"
           "a=se\xF1or\r\nTLS=Verificado\r\nCA=/etc/ca.pem\r\n"_ba
        << QStringList{u"db.local"_s, u"3307"_s, u"oficina"_s, u"ana"_s, u"señor"_s, u"/etc/ca.pem"_s}
        << TlsMode::Verified;
    // A key that is present but empty replaces the default "root" with an empty name.
    QTest::newRow("empty user is not the default")
        << "[BD]\nUsuario=\n"_ba
        << QStringList{u"127.0.0.1"_s, u"3306"_s, u"dossava"_s, QString(), QString(), QString()} << TlsMode::Preferred;
}

void tst_ConnectionSettings::values()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    ConnectionSettings settings;
    readConnectionSettings(file.isNull() ? folder_.filePath(u"missing.INI"_s) : writeSettings(file), settings);
    // The port is turned into text so that one list comparison covers six fields and a failure
    // names the index that differs.
    const QStringList read = {settings.hostName, QString::number(settings.port), settings.database,
                              settings.user,     settings.password,              settings.caFile};
    QCOMPARE(read, expected);
    QTEST(settings.tls, "tls");
}

void tst_ConnectionSettings::badValueStopsTheReading_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("user");
    QTest::newRow("port") << "[BD]\nServidor=db.local\nPuerto=abc\nUsuario=ana\n"_ba
                          << u"'abc' is not a valid integer value"_s << u"db.local"_s << u"<untouched>"_s;
    // The accented í is UTF-8 here, and the message quotes the decoded value. Usuario has been
    // applied by then, CA has not.
    QTest::newRow("TLS") << "[BD]\nServidor=db.local\nUsuario=ana\nTLS=s\xC3\xAD\nCA=/etc/ca.pem\n"_ba
                         << u"'sí' no es un valor válido para TLS (preferido, requerido o verificado)"_s
                         << u"db.local"_s << u"ana"_s;
}

void tst_ConnectionSettings::badValueStopsTheReading()
{
    QFETCH(QByteArray, file);
    ConnectionSettings settings;
    // The marker differs from any default, so a field that was not reached can be told from one
    // that was set to its default.
    settings.user = u"<untouched>"_s;
    settings.caFile = u"<untouched>"_s;
    try {
        readConnectionSettings(writeSettings(file), settings);
        // Reached when nothing was thrown. QFAIL returns from the function, so the checks below do
        // not run.
        QFAIL("no error");
    } catch (const DossavaError& error) {
        QTEST(error.userMessage(), "error");
    }
    // The keys before the bad one are applied, the ones after it not read.
    QTEST(settings.hostName, "host");
    QTEST(settings.user, "user");
    QCOMPARE(settings.caFile, u"<untouched>"_s);
}

void tst_ConnectionSettings::compression_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("compression");
    QTest::addColumn<QString>("error");
    QTest::newRow("no key") << "[BD]\nServidor=db.local\n"_ba << false << QString();
    QTest::newRow("yes, Windows-1252") << "[BD]\nCompresi\xF3n=S\xED\n"_ba << true << QString();
    // Section, key and value match in any case, blanks around the equals sign are dropped, and
    // "si" counts without its accent.
    QTest::newRow("yes without accent, UTF-8") << "[bd]\ncompresi\xC3\xB3n = SI\n"_ba << true << QString();
    QTest::newRow("no") << "[BD]\nCompresi\xF3n=no\n"_ba << false << QString();
    QTest::newRow("a number") << "[BD]\nCompresi\xF3n=1\n"_ba << false
                              << u"'1' no es un valor válido para Compresión (sí o no)"_s;
    // An empty value is an error, while a missing key quietly means no compression.
    QTest::newRow("empty") << "[BD]\nCompresi\xF3n=\n"_ba << false
                           << u"'' no es un valor válido para Compresión (sí o no)"_s;
}

void tst_ConnectionSettings::compression()
{
    QFETCH(QByteArray, file);
    ConnectionSettings settings;
    QString error;
    try {
        readConnectionSettings(writeSettings(file), settings);
    } catch (const DossavaError& e) {
        error = e.userMessage();
    }
    // The text stays empty when nothing is thrown, so rows without an expected message also check
    // that reading succeeds.
    QTEST(error, "error");
    // After a rejected value the field still holds false.
    QTEST(settings.compression, "compression");
}

QTEST_GUILESS_MAIN(tst_ConnectionSettings)
#include "tst_connectionsettings.moc"
