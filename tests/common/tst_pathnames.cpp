/*
 * Checks that two functions agree on where the file name in a path begins. One row table feeds
 * both: fileNameStart() gives an index, from which the test takes the rest of the path, and
 * AttachmentFile::fileNamePart() gives the name itself. Slash, backslash and colon all count as
 * separators on any system, and the last one of any kind decides.
 */
#include "common/AttachmentFile.h"
#include "common/PathNames.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TstPathNames : public QObject {
    Q_OBJECT

private slots:
    void findsFileName_data();
    void findsFileName();
};

void TstPathNames::findsFileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("bare name") << u"nota.txt"_s << u"nota.txt"_s;
    QTest::newRow("unix path") << u"/home/ana/informe.odt"_s << u"informe.odt"_s;
    QTest::newRow("windows path") << u"C:\\Docs\\contrato.pdf"_s << u"contrato.pdf"_s;
    QTest::newRow("drive only") << u"C:contrato.pdf"_s << u"contrato.pdf"_s;
    QTest::newRow("network share") << u"\\\\servidor\\docs\\acta.doc"_s << u"acta.doc"_s;
    QTest::newRow("slash after backslash") << u"C:\\a\\b/c.txt"_s << u"c.txt"_s;
    QTest::newRow("backslash after slash") << u"/srv/a\\b.txt"_s << u"b.txt"_s;
    QTest::newRow("colon after both") << u"/srv/a\\b:c.txt"_s << u"c.txt"_s;
    QTest::newRow("dot in a folder") << u"/opt/dossava.d/dossava"_s << u"dossava"_s;
    // The index may equal the length: here it is 5, and mid(5) of a five-character path is empty.
    QTest::newRow("trailing separator") << u"/tmp/"_s << QString();
    QTest::newRow("root only") << u"/"_s << QString();
    QTest::newRow("separator first") << u"\\nota"_s << u"nota"_s;
}

void TstPathNames::findsFileName()
{
    QFETCH(QString, path);
    QTEST(path.mid(fileNameStart(path)), "fileName");
    // The name a download offers is that same part of the stored path.
    QTEST(AttachmentFile::fileNamePart(path), "fileName");
}

QTEST_GUILESS_MAIN(TstPathNames)
#include "tst_pathnames.moc"
