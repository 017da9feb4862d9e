// The name a stored file's private copy gets: the stored path's file name,
// made safe to write in a folder of ours and meaningful to the application
// that shows it.
#include "common/SafeFileName.h"

#include <QtTest>

class tst_SafeFileName : public QObject {
    Q_OBJECT

private slots:
    void safeFileName_data();
    void safeFileName();
    void longNamesAreCutToTheByteLimit_data();
    void longNamesAreCutToTheByteLimit();
    void numberedNames_data();
    void numberedNames();
};

void tst_SafeFileName::safeFileName_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("safe");
    QTest::newRow("windows path") << "C:\\Informes\\informe anual.pdf" << "informe anual.pdf";
    QTest::newRow("unix path") << "/home/ana/acta de la reunión.odt" << "acta de la reunión.odt";
    // Everything up to the last separator of either kind is dropped, so no step up to a parent
    // folder survives.
    QTest::newRow("climbing with ..") << "..\\../..\\etc/passwd" << "passwd";
    QTest::newRow("ends in ..") << "C:\\docs\\.." << "documento";
    QTest::newRow("no extension") << "/srv/LEEME" << "LEEME";
    // The last dot starts the extension even when nothing precedes it, so the empty part before it
    // becomes "documento".
    QTest::newRow("hidden file") << "/home/ana/.bashrc" << "documento.bashrc";
    QTest::newRow("only an extension") << "C:\\.pdf" << "documento.pdf";
    QTest::newRow("leading dots and spaces") << "/tmp/ . .. plan.txt" << "plan.txt";
    // U+0085 and DEL are removed along with the line break and the tab, so control characters
    // above the ASCII range count too.
    QTest::newRow("control characters") << QStringLiteral("/tmp/a\nb\tc\u0085\x7f.pdf") << "abc.pdf";
    QTest::newRow("only control characters") << QStringLiteral("\x01\x02.pdf") << "documento.pdf";
    QTest::newRow("empty path") << "" << "documento";
    QTest::newRow("trailing separator") << "/tmp/" << "documento";
    QTest::newRow("drive only") << "C:" << "documento";
    QTest::newRow("dot at the end") << "C:\\carta." << "carta.";
    QTest::newRow("dots inside") << "/x/v1.2.informe.pdf" << "v1.2.informe.pdf";
}

void tst_SafeFileName::safeFileName()
{
    QFETCH(QString, stored);
    // The leading :: is needed because the slot has the same name and would be found first.
    QTEST(::safeFileName(stored), "safe");
}

void tst_SafeFileName::longNamesAreCutToTheByteLimit_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("safe");
    // "ñ" is two bytes and "𝄞" four (a surrogate pair): neither may be split.
    const QString twoByte = QString(200, QChar(0xF1));
    const QString clef = QStringLiteral("\U0001D11E");
    QString clefs;
    for (int i = 0; i < 70; ++i)
        clefs += clef;
    // The extension takes 4 of the 255 bytes. The 251 left hold 125 two-byte letters, and the odd
    // byte stays unused.
    QTest::newRow("two-byte characters keep the extension")
        << "C:\\" + twoByte + ".pdf" << QString(125, QChar(0xF1)) + ".pdf";
    // 251 bytes hold 62 clefs of four bytes. left() counts UTF-16 units, two for each clef, hence
    // 62 * 2.
    QTest::newRow("surrogate pairs kept whole") << "/d/" + clefs + ".odt" << clefs.left(62 * 2) + ".odt";
    // The name is cut as a whole: 2 bytes for "a." and 253 for the rest make 255.
    QTest::newRow("a long tail after a dot is not an extension")
        << "/d/a." + QString(300, QLatin1Char('x')) << "a." + QString(253, QLatin1Char('x'));
    QTest::newRow("exactly 255 bytes") << "/d/" + QString(251, QLatin1Char('n')) + ".txt"
                                       << QString(251, QLatin1Char('n')) + ".txt";
}

void tst_SafeFileName::longNamesAreCutToTheByteLimit()
{
    QFETCH(QString, stored);
    QFETCH(QString, safe);
    const QString result = ::safeFileName(stored);
    QCOMPARE(result, safe);
    // The limit is in UTF-8 bytes. result.size() would count UTF-16 units and let accented names
    // through too long.
    QVERIFY(result.toUtf8().size() <= 255);
}

void tst_SafeFileName::numberedNames_data()
{
    QTest::addColumn<QString>("safe");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("numbered");
    QTest::newRow("before the extension") << "informe.pdf" << 2 << "informe (2).pdf";
    QTest::newRow("no extension") << "LEEME" << 3 << "LEEME (3)";
    QTest::newRow("only the last extension") << "copia.tar.gz" << 2 << "copia.tar (2).gz";
    // " (12)" takes 5 bytes and ".txt" takes 4, so 246 of the 251 letters remain. The number and
    // the extension are kept and the base gives way.
    QTest::newRow("full name cut to make room")
        << QString(251, QLatin1Char('n')) + ".txt" << 12 << QString(246, QLatin1Char('n')) + " (12).txt";
}

void tst_SafeFileName::numberedNames()
{
    QFETCH(QString, safe);
    QFETCH(int, number);
    QFETCH(QString, numbered);
    const QString result = numberedFileName(safe, number);
    QCOMPARE(result, numbered);
    QVERIFY(result.toUtf8().size() <= 255);
}

QTEST_APPLESS_MAIN(tst_SafeFileName)
#include "tst_safefilename.moc"
