// The settings file to the settings besides the connection's: each key in its
// section, its default when missing, and a value that does not convert told.
#include "common/DossavaError.h"
#include "config/ProgramSettingsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each data row supplies the raw bytes of a settings file; the test writes them to a temporary
// folder, reads them back with readProgramSettings, and compares both the error message and the
// ocr value.
class tst_ProgramSettings : public QObject {
    Q_OBJECT

private slots:
    void ocr_data();
    void ocr();

private:
    QTemporaryDir folder_;
};

void tst_ProgramSettings::ocr_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("ocr");
    QTest::addColumn<QString>("error");
    QTest::newRow("no section") << "[BD]\nServidor=db.local\n"_ba << false << QString();
    QTest::newRow("in another section") << "[BD]\nOCR=sí\n"_ba << false << QString();
    // The single byte 0xED is "í" in Windows-1252 and is not valid UTF-8 here, so this row passes
    // only if the reader decodes it as such.
    QTest::newRow("yes, Windows-1252") << "[Contenido]\nOCR=S\xED\n"_ba << true << QString();
    QTest::newRow("yes without accent, any case") << "[contenido]\nocr = SI\n"_ba << true << QString();
    QTest::newRow("no") << "[Contenido]\nOCR=no\n"_ba << false << QString();
    QTest::newRow("a number") << "[Contenido]\nOCR=1\n"_ba << false << u"'1' no es un valor válido para OCR (sí o no)"_s;
}

void tst_ProgramSettings::ocr()
{
    QFETCH(QByteArray, file);
    const QString path = folder_.filePath(u"dossava.INI"_s);
    QFile settingsFile(path);
    QVERIFY(settingsFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(settingsFile.write(file), file.size());
    // Closing flushes QFile's buffer; the reader opens the file by path and could otherwise find
    // it still empty.
    settingsFile.close();
    ProgramSettings settings;
    QString error;
    try {
        settings = readProgramSettings(path);
    } catch (const DossavaError& e) {
        // A throw skips the assignment, so settings keeps its defaults: the "OCR=1" row expects
        // false along with its message.
        error = e.userMessage();
    }
    QTEST(error, "error");
    QTEST(settings.ocr, "ocr");
}

QTEST_GUILESS_MAIN(tst_ProgramSettings)
#include "tst_programsettings.moc"
