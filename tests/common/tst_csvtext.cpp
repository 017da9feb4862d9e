// Rows of the CSV file "Exportar lista…" writes: RFC 4180 quoting, and no
// cell a spreadsheet would run as a formula.
#include "common/CsvText.h"

#include <QtTest>

class tst_CsvText : public QObject {
    Q_OBJECT

private slots:
    void fields_data();
    void fields();
    void rowsJoinFieldsWithCommas();
};

void tst_CsvText::fields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("plain") << "Informe" << QByteArray("\"Informe\"\r\n");
    QTest::newRow("empty") << "" << QByteArray("\"\"\r\n");
    // Each inner quote is written twice and the field is then wrapped, so this one ends in three
    // quotes: two for the inner one and one that closes the field.
    QTest::newRow("quotes doubled") << "el \"bueno\"" << QByteArray("\"el \"\"bueno\"\"\"\r\n");
    QTest::newRow("comma and semicolon kept inside") << "a, b; c" << QByteArray("\"a, b; c\"\r\n");
    QTest::newRow("CR LF kept inside") << "uno\r\ndos" << QByteArray("\"uno\r\ndos\"\r\n");
    QTest::newRow("UTF-8") << QStringLiteral("Acción ñ €") << QStringLiteral("\"Acción ñ €\"\r\n").toUtf8();
    // The apostrophe goes inside the wrapping quotes, before the sign, and the formula's own
    // quotes are still doubled.
    QTest::newRow("formula =") << "=HYPERLINK(\"x\")" << QByteArray("\"'=HYPERLINK(\"\"x\"\")\"\r\n");
    QTest::newRow("formula +") << "+1+1" << QByteArray("\"'+1+1\"\r\n");
    QTest::newRow("formula -") << "-2+3" << QByteArray("\"'-2+3\"\r\n");
    QTest::newRow("formula @") << "@SUM(A1)" << QByteArray("\"'@SUM(A1)\"\r\n");
    // A leading tab or CR gets the apostrophe too, and the character itself stays in the cell.
    QTest::newRow("leading tab") << "\t=1" << QByteArray("\"'\t=1\"\r\n");
    QTest::newRow("leading CR") << "\r=1" << QByteArray("\"'\r=1\"\r\n");
    // The same signs past the first character need no apostrophe.
    QTest::newRow("formula sign inside is text") << "a=b+c" << QByteArray("\"a=b+c\"\r\n");
}

void tst_CsvText::fields()
{
    QFETCH(QString, field);
    QTEST(CsvText::row({field}), "written");
}

void tst_CsvText::rowsJoinFieldsWithCommas()
{
    QCOMPARE(CsvText::row({"Nombre", "Fecha", "Observación", "Fichero"}),
             QStringLiteral("\"Nombre\",\"Fecha\",\"Observación\",\"Fichero\"\r\n").toUtf8());
    // The mark comes from its own call. The row above starts straight at a quote, so whoever
    // writes the file has to put the mark first.
    QCOMPARE(CsvText::byteOrderMark(), QByteArray("\xEF\xBB\xBF"));
}

QTEST_APPLESS_MAIN(tst_CsvText)
#include "tst_csvtext.moc"
