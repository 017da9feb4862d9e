// Finding a text in the rows in memory: what counts as a match, and which row
// a search from the current one lands on. No server needed.
#include "store/TextSearch.h"

#include <QtTest>

// Two data-driven tests check text matching and row searching separately. Qt Test calls each slot
// ending in _data first, then runs the slot of the same name once for every row it added, so
// column names and types must agree between the two. The first pair compares one typed text with
// one stored text; the second searches small in-memory record lists and compares the index
// returned, with -1 for no match.
class tst_TextSearch : public QObject {
    Q_OBJECT

private slots:
    void matching_data();
    void matching();
    void rowFound_data();
    void rowFound();
};

using Direction = TextSearch::Direction;

void tst_TextSearch::matching_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("found");
    QTest::newRow("same text") << "factura" << "factura" << true;
    QTest::newRow("inside a word") << "tur" << "Factura" << true;
    QTest::newRow("upper case stored") << "acta" << "ACTA DE LA REUNIÓN" << true;
    QTest::newRow("accent stored, none typed") << "accion" << "Acción" << true;
    QTest::newRow("accent typed, none stored") << "ACCIÓN" << "accion" << true;
    QTest::newRow("eñe and ene") << "ano" << "Año 2024" << true;
    QTest::newRow("diaeresis") << "pinguino" << "Pingüino" << true;
    // Here the stored ó is two code points, o and the combining accent U+0301, so dropping accents
    // must work for this form as well as for the single-character ó.
    QTest::newRow("decomposed accent stored") << "accion" << QStringLiteral("Accio\u0301n") << true;
    // Full Unicode case folding turns ß into ss, which would make this pair match; the row pins
    // down that it does not.
    QTest::newRow("German sharp s is its own letter") << "strasse" << "Straße" << false;
    QTest::newRow("non-Latin script, case ignored") << "αθήνα" << "ΑΘΗΝΑ" << true;
    // This character takes two UTF-16 units in a QString and four bytes in the stored UTF-8.
    QTest::newRow("outside the basic plane") << QStringLiteral("\U0001F4C4 nota") << QStringLiteral("x \U0001F4C4 NOTA")
                                             << true;
    QTest::newRow("different letters") << "acta" << "acto" << false;
    QTest::newRow("longer than the stored text") << "facturas" << "factura" << false;
    // A plain substring test would find the empty text everywhere, so this case needs its own
    // rule.
    QTest::newRow("nothing typed finds nothing") << "" << "factura" << false;
    QTest::newRow("path separators kept") << "c:\\docs" << "C:\\Docs\\acta.pdf" << true;
}

void tst_TextSearch::matching()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QTEST(TextSearch(typed).matches(stored.toUtf8()), "found");
}

namespace {

// Rows with a name (column 0), a number that is never searched (column 1)
// and remarks (column 2).
std::vector<Record> rowsNamed(const QStringList& names, const QStringList& remarks = {})
{
    std::vector<Record> rows;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Column 1 holds "acta 0", "acta 1" and so on, so a search straying into it would give a
        // wrong hit. Rows beyond the end of the remarks get a null there.
        Record row{CellValue::of(names[i].toUtf8()), CellValue::of("acta " + QByteArray::number(i)),
                   i < remarks.size() ? CellValue::of(remarks[i].toUtf8()) : CellValue::null()};
        rows.push_back(row);
    }
    return rows;
}

}

void tst_TextSearch::rowFound_data()
{
    QTest::addColumn<std::vector<Record>>("rows");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("expected");
    // "acta" is at rows 0 and 3, "boletín" at 1 and 4, "carta" at 2.
    const auto abcab = rowsNamed({"acta", "boletín", "carta", "acta", "boletín"});
    QTest::newRow("next after the current") << abcab << "acta" << 0 << true << 3;
    QTest::newRow("round the end") << abcab << "acta" << 3 << true << 0;
    QTest::newRow("previous") << abcab << "boletin" << 4 << false << 1;
    QTest::newRow("previous, round the start") << abcab << "boletin" << 0 << false << 4;
    // The current row is tried last, after going all the way round, so the result is 2 and not -1.
    QTest::newRow("only the current matches") << abcab << "carta" << 2 << true << 2;
    QTest::newRow("only the current matches, backwards") << abcab << "carta" << 2 << false << 2;
    QTest::newRow("no match") << abcab << "informe" << 0 << true << -1;
    // With -1 as the start, a forward search begins at row 0 and a backward one at the last row: 4
    // is "boletín", so "acta" is found at 3.
    QTest::newRow("no current row, forwards") << abcab << "boletin" << -1 << true << 1;
    QTest::newRow("no current row, backwards") << abcab << "acta" << -1 << false << 3;
    QTest::newRow("empty table") << std::vector<Record>{} << "acta" << -1 << true << -1;
    QTest::newRow("in the remarks") << rowsNamed({"a", "b", "c"}, {"", "", "Reunión anual"}) << "reunion" << 0
                                    << true << 2;
    QTest::newRow("null remarks are skipped") << rowsNamed({"a", "b"}) << "a" << 0 << true << 0;
    // Row 1 does hold "acta 1", but only in column 1, which is not among the searched columns.
    QTest::newRow("a column not searched") << rowsNamed({"x", "y"}) << "acta 1" << 0 << true << -1;
}

void tst_TextSearch::rowFound()
{
    QFETCH(std::vector<Record>, rows);
    QFETCH(QString, typed);
    QFETCH(int, from);
    QFETCH(bool, forward);
    const int searched[] = {0, 2};
    QTEST(TextSearch(typed).findRow(rows, searched, from, forward ? Direction::Forward : Direction::Backward),
          "expected");
}

QTEST_GUILESS_MAIN(tst_TextSearch)
#include "tst_textsearch.moc"
