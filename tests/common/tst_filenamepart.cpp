// The file name offered when an attachment is downloaded, taken from the
// path it was stored with on any system.
#include "common/AttachmentFile.h"

#include <QtTest>

class tst_FileNamePart : public QObject {
    Q_OBJECT

private slots:
    void fileNamePart_data();
    void fileNamePart();
};

void tst_FileNamePart::fileNamePart_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("windows path") << "C:\\Docs\\contrato.pdf" << "contrato.pdf";
    QTest::newRow("drive only") << "C:contrato.pdf" << "contrato.pdf";
    QTest::newRow("unix path") << "/home/ana/informe.odt" << "informe.odt";
    QTest::newRow("mixed") << "/srv/a\\b:c.txt" << "c.txt";
    QTest::newRow("bare name") << "nota.txt" << "nota.txt";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("trailing separator") << "/tmp/" << "";
}

void tst_FileNamePart::fileNamePart()
{
    QFETCH(QString, stored);
    QTEST(AttachmentFile::fileNamePart(stored), "fileName");
}

QTEST_APPLESS_MAIN(tst_FileNamePart)
#include "tst_filenamepart.moc"
