// Searching the files' text on the server: the words typed, as the
// full-text index finds them, never as SQL or full-text syntax; the list's
// filter and Buscar with the files' text, and the snippet the list shows.
#include "TableFixture.h"

#include "store/ContentSearch.h"
#include "store/ListWindow.h"

#include <QtTest>

// Tests the text search from typed words to listed rows. The first test calls the query builder
// directly, without a fixture; the others fill a database and go through ListWindow, DocumentTable
// or the ContentSearch checks. ContentSearch::indexedWordLength links the two halves: the length
// it answers is handed to the filter or to a ContentSearch, and an empty answer leaves a filter
// with the fields alone. Each data row builds its fixture afresh, and the expected names and
// snippets are tied to the wording of the fixture's texts.
class tst_ContentSearch : public QObject {
    Q_OBJECT

private slots:
    void wordsTyped_data();
    void wordsTyped();
    void filterMatches_data();
    void filterMatches();
    void findMovesToAnEntryByItsText();
    void snippetShowsTheFirstWordFound_data();
    void snippetShowsTheFirstWordFound();
    void manyTextsFoundAsFew_data();
    void manyTextsFoundAsFew();
    void catalogueWithoutTheTable();
};

namespace {

// The snippet cases quote this text word for word, so a change here means changing them too. It is
// long enough for a snippet from its start to be cut before the last word, and holds a word in
// capitals and an accented one for the cases that ignore both.
const QByteArray lease =
    "Contrato de ARRENDAMIENTO entre las partes que suscriben, celebrado en la ciudad en la fecha indicada, "
    "por el que se cede el uso del garaje situado en la calle Mayor. La acción número 5 queda incluida.";

// Entries, some with the text of their file as the indexer stores it.
struct ContentFixture : TableFixture {
    // Starts with no rows, so that the entries can take the keys 1 to 6 that setText refers to.
    ContentFixture() : TableFixture(0)
    {
        // Has to come before the INSERT: setText only updates, so it relies on the new entries
        // having got their rows in documentos_texto by then.
        database.addTextTable();
        // Entries 3 and 5 have a LIKE wildcard in their names and no file. Entry 6 has a file but
        // no text is set for it, so it can be found by name or path alone.
        database.exec("INSERT INTO documentos (codigo, ficherodescripcion, ficherorutafisica) VALUES "
                      "(1, 'Contrato local', '/docs/contrato.pdf'), (2, 'Factura', '/docs/factura.pdf'), "
                      "(3, 'Descuento 100%', NULL), (4, 'Nota', '/docs/nota.txt'), (5, 'guion_bajo', NULL), "
                      "(6, 'Sin leer', '/docs/pendiente.pdf')");
        setText(1, lease);
        // The signs here check that "%" and "_" typed alone match fields and not texts: this entry
        // must stay out of both lists.
        setText(2, "Factura de la caldera, 100% pagada, ref a_c 50_60");
        // "abc" is there for the search "a_c": if the underscore stood for any one character, Nota
        // would be listed beside Factura.
        setText(4, "otro documento con pingüino y abc");
        // The rows were written by SQL, not through the table, which has to read them again before
        // a test moves through it.
        table.refresh();
    }

    // Sets the state together with the text, as entries count as read by their state. An entry
    // without a row in documentos_texto would be left as it is, with no error.
    void setText(int entry, const QByteArray& text)
    {
        database.exec("UPDATE documentos_texto SET estado = 'indexado', texto = '" + text + "' WHERE codigo = " +
                      QByteArray::number(entry));
    }

    // The name comes first because namesListed and the snippet test take a row's front cell for
    // it; the key goes last, out of their way.
    std::vector<ColumnInfo> listColumns() const
    {
        std::vector<ColumnInfo> columns;
        for (const Field* field : {&table.tTablaficherodescripcion, &table.tTablaficherorutafisica})
            columns.push_back(table.columns()[size_t(field->columnIndex())]);
        columns.push_back(table.columns()[size_t(table.tTablacodigo.columnIndex())]);
        return columns;
    }

    // The list's filter over name, remarks and path, and the files' text when asked.
    ListWindow filtered(const QString& text, bool inContent)
    {
        ListWindow window(connection, table.tableName(), listColumns(), 50);
        // The remarks are searched although listColumns does not include them: the fields filtered
        // need not be columns shown.
        window.setFilter(text, {QStringLiteral("ficherodescripcion"), QStringLiteral("observacion"),
                                QStringLiteral("ficherorutafisica")},
                         inContent ? ContentSearch::indexedWordLength(connection) : std::nullopt);
        // Comes after setFilter, so that the rows read and counted are those of the new filter.
        window.reset();
        return window;
    }

    // Gives the names in list order, which the expected lists compare too. The rows are taken
    // without calling ensure first, which is enough for six entries; manyTextsFoundAsFew needs it
    // for its last row.
    QStringList namesListed(const QString& text, bool inContent)
    {
        const ListWindow window = filtered(text, inContent);
        QStringList names;
        for (int i = 0; i < window.count(); ++i)
            names << QString::fromUtf8(window.row(i)->front().bytes);
        return names;
    }
};

}

// In the expected queries "+" makes a word required and the closing "*" lets it match the start of
// a longer one. Both are added by the program; those typed by the user must be gone.
void tst_ContentSearch::wordsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("query");
    QTest::newRow("a word") << "arrendamiento" << "+arrendamiento*";
    QTest::newRow("accents kept for the server's collation") << "Acción" << "+Acción*";
    QTest::newRow("every word required") << "contrato garaje" << "+contrato* +garaje*";
    // With a minimum of three letters, "el", "de" and "la" are dropped. Were they required, a text
    // could fail to match for words the index does not hold.
    QTest::newRow("short words left out") << "el garaje de la" << "+garaje*";
    QTest::newRow("no exclusion, no requirement") << "+garaje -caldera" << "+garaje* +caldera*";
    QTest::newRow("no phrase") << "\"pago final\"" << "+pago* +final*";
    QTest::newRow("no truncation operator") << "arrend*" << "+arrend*";
    // "@2" loses its sign and then falls out as well, since "2" is shorter than three characters.
    QTest::newRow("no grouping, no relevance operators") << "(caldera) >gas <luz ~agua @2" << "+caldera* +gas* +luz* +agua*";
    // "a_c" passes the minimum of three just because the underscore counts as part of the word;
    // split there, both letters would be dropped.
    QTest::newRow("percent separates, underscore joins") << "100% a_c" << "+100* +a_c*";
    QTest::newRow("only signs") << "% _ * \" + -" << "";
    // The first spelling typed is the one kept.
    QTest::newRow("a word once, whatever its case") << "garaje GARAJE" << "+garaje*";
    QTest::newRow("apostrophe separates") << "l'arrendament" << "+arrendament*";
    // The word is dropped whole, not shortened, and as it is the only one the query is empty.
    QTest::newRow("longer than the index keeps") << QString(85, u'a') << "";
    // The "o" and the combining accent after it become the single letter "ó".
    QTest::newRow("decomposed accents composed") << QStringLiteral("accio\u0301n") << QStringLiteral("+acción*");
}

void tst_ContentSearch::wordsTyped()
{
    QFETCH(QString, typed);
    // The minimum length is fixed at 3 here, so the result does not hang on how the server is set.
    QTEST(fullTextQuery(searchWords(typed, 3)), "query");
}

void tst_ContentSearch::filterMatches_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("inContent");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a word of the text") << "arrendamiento" << true << QStringList{"Contrato local"};
    QTest::newRow("not without the files") << "arrendamiento" << false << QStringList{};
    QTest::newRow("letter case ignored") << "Arrendamiento" << true << QStringList{"Contrato local"};
    QTest::newRow("accents ignored") << "accion" << true << QStringList{"Contrato local"};
    QTest::newRow("accents ignored, typed with one") << QStringLiteral("PINGÜINO") << true << QStringList{"Nota"};
    QTest::newRow("accent typed where the text has none") << QStringLiteral("pingüino") << true << QStringList{"Nota"};
    QTest::newRow("the start of a word") << "arrend" << true << QStringList{"Contrato local"};
    // The lease has these words in the opposite order and far from each other, so neither order
    // nor distance may count.
    QTest::newRow("words apart") << "calle arrendamiento" << true << QStringList{"Contrato local"};
    // "garaje" is in text 1 and "caldera" in text 2; all the words have to be in the same text.
    QTest::newRow("words of different files") << "garaje caldera" << true << QStringList{};
    // Entry 2 matches by name, path and text, and is still listed once.
    QTest::newRow("fields still found") << "factura" << true << QStringList{"Factura"};
    QTest::newRow("minus excludes nothing") << "-garaje" << true << QStringList{"Contrato local"};
    QTest::newRow("plus is no operator") << "+caldera" << true << QStringList{"Factura"};
    QTest::newRow("star is no operator") << "caldera*" << true << QStringList{"Factura"};
    QTest::newRow("quotes make no phrase") << "\"calle arrendamiento\"" << true << QStringList{"Contrato local"};
    QTest::newRow("percent is literal in the fields") << "%" << true << QStringList{"Descuento 100%"};
    // One search matches in two ways: the word "100" in the text of Factura, and the literal
    // "100%" in the name of entry 3. The order is that of the keys, 2 and then 3.
    QTest::newRow("percent, and the number in a text") << "100%" << true << QStringList{"Factura", "Descuento 100%"};
    QTest::newRow("underscore is literal in the fields") << "_" << true << QStringList{"guion_bajo"};
    QTest::newRow("underscore is no wildcard in a text") << "a_c" << true << QStringList{"Factura"};
    // No field holds a quote, so nothing is listed; a quote that ended the SQL string would make
    // the statement fail instead.
    QTest::newRow("quote is literal in the fields") << "'" << true << QStringList{};
    // Found by its path, /docs/pendiente.pdf.
    QTest::newRow("an entry not read yet") << "pendiente" << true << QStringList{"Sin leer"};
}

void tst_ContentSearch::filterMatches()
{
    QFETCH(QString, typed);
    QFETCH(bool, inContent);
    ContentFixture fixture;
    QTEST(fixture.namesListed(typed, inContent), "expected");
}

void tst_ContentSearch::findMovesToAnEntryByItsText()
{
    ContentFixture fixture;
    fixture.table.first();
    const std::optional<int> length = ContentSearch::indexedWordLength(fixture.connection);
    QVERIFY(length);
    const ContentSearch search(QStringLiteral("pinguino"), *length);
    const std::vector<int> searched = fixture.table.searchedColumns();
    // Without the ContentSearch nothing is found, which proves that the hit on the next line comes
    // from the text and not from a field.
    QVERIFY(!fixture.table.find(QStringLiteral("pinguino"), searched, TextSearch::Direction::Forward));
    QVERIFY(fixture.table.find(QStringLiteral("pinguino"), searched, TextSearch::Direction::Forward, &search));
    QCOMPARE(fixture.table.tTablaficherodescripcion.asString(), QStringLiteral("Nota"));
    // Round the end and back to it.
    QVERIFY(fixture.table.find(QStringLiteral("pinguino"), searched, TextSearch::Direction::Backward, &search));
    QCOMPARE(fixture.table.tTablaficherodescripcion.asString(), QStringLiteral("Nota"));
}

void tst_ContentSearch::snippetShowsTheFirstWordFound_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("at the start")
        << "contrato"
        << QStringLiteral("Contrato de ARRENDAMIENTO entre las partes que suscriben, celebrado en la ciudad en la "
                          "fecha indicada, por el que se cede el uso del garaje situado en la calle Mayor. La acción "
                          "número 5 queda…");
    QTest::newRow("further on, cut at whole words")
        << "garaje" << QStringLiteral("…se cede el uso del garaje situado en la calle Mayor. La acción número 5 queda "
                                      "incluida.");
    QTest::newRow("accents ignored") << "ACCION"
                                     << QStringLiteral("…en la calle Mayor. La acción número 5 queda incluida.");
    // "partes" is typed second but stands earlier in the text, so the snippet begins near it and
    // not near "Mayor".
    QTest::newRow("the first of the words")
        << "mayor partes"
        << QStringLiteral("…entre las partes que suscriben, celebrado en la ciudad en la fecha indicada, por el que se "
                          "cede el uso del garaje situado en la calle Mayor. La acción número 5 queda incluida.");
    // The entry is listed for its name, and its text has no such word: the snippet is empty, not
    // the start of the text.
    QTest::newRow("found in the fields only") << "local" << QString();
}

void tst_ContentSearch::snippetShowsTheFirstWordFound()
{
    QFETCH(QString, typed);
    ContentFixture fixture;
    const ListWindow window = fixture.filtered(typed, true);
    // Keeps row(0) from being read when the filter finds nothing.
    QVERIFY(window.count() >= 1);
    QCOMPARE(QString::fromUtf8(window.row(0)->front().bytes), QStringLiteral("Contrato local"));
    QTEST(window.snippetOf(*window.row(0)), "expected");
}

void tst_ContentSearch::manyTextsFoundAsFew_data()
{
    // Whether a word is in a few texts or in a thousand and more, which the
    // server checks in different ways, the same entries are found.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("firstKey");
    QTest::addColumn<QByteArray>("lastKey");
    QTest::newRow("in every text") << "comun" << 3000 << QByteArray("1") << QByteArray("3000");
    QTest::newRow("in every third") << "tercio" << 1000 << QByteArray("3") << QByteArray("3000");
    // Both words are required, and as "comun" is in all 3000 texts the count stays that of
    // "tercio".
    QTest::newRow("in every third, with another word") << "tercio comun" << 1000 << QByteArray("3") << QByteArray("3000");
    QTest::newRow("in a few") << "raro" << 3 << QByteArray("7") << QByteArray("2999");
    // Entry 8 has the word in its text as well as in its name; 3000 and not 3001 shows that it is
    // not counted twice.
    QTest::newRow("in a few, and in a name") << "expedi" << 3000 << QByteArray("1") << QByteArray("3000");
    QTest::newRow("in no text, in a name") << "pendiente" << 1 << QByteArray("3002") << QByteArray("3002");
    QTest::newRow("in none") << "ausente" << 0 << QByteArray() << QByteArray();
}

void tst_ContentSearch::manyTextsFoundAsFew()
{
    QFETCH(QString, typed);
    QFETCH(int, count);
    TableFixture fixture(0);
    fixture.database.addTextTable();
    // seq_1_to_3000 is a table of MariaDB's Sequence engine, which yields the numbers without any
    // being stored.
    fixture.database.exec("INSERT INTO documentos (codigo, ficherodescripcion) "
                          "SELECT seq, CONCAT('Expediente ', seq) FROM seq_1_to_3000");
    // Entry 3001 has no text row at all, 3002 a text not read yet.
    fixture.database.exec("INSERT INTO documentos (codigo, ficherodescripcion) VALUES (3001, 'Sin texto'), "
                          "(3002, 'Pendiente')");
    fixture.database.exec("DELETE FROM documentos_texto WHERE codigo = 3001");
    // Entry 3 gets "texto comun tercio ", entry 7 "texto comun raro ", and entry 1500 both extra
    // words, being a multiple of three.
    fixture.database.exec("UPDATE documentos_texto SET estado = 'indexado', texto = CONCAT('texto comun ', "
                          "IF(codigo % 3 = 0, 'tercio ', ''), IF(codigo IN (7, 1500, 2999), 'raro ', ''), "
                          "IF(codigo = 8, 'expediente', '')) WHERE codigo <= 3000");
    const std::optional<int> length = ContentSearch::indexedWordLength(fixture.connection);
    QVERIFY(length);
    // The key is the one column listed, so a row's front cell is its key; the name is searched
    // without being shown.
    std::vector<ColumnInfo> columns{fixture.table.columns()[size_t(fixture.table.tTablacodigo.columnIndex())]};
    ListWindow window(fixture.connection, fixture.table.tableName(), columns, 50);
    window.setFilter(typed, {QStringLiteral("ficherodescripcion")}, length);
    window.reset();
    QCOMPARE(window.count(), count);
    if (count == 0)
        return;
    QTEST(window.row(0)->front().bytes, "firstKey");
    // The count covers rows that may not have been read yet, so the last one is fetched before it
    // is used.
    window.ensure(count - 1, count - 1);
    QTEST(window.row(count - 1)->front().bytes, "lastKey");
}

void tst_ContentSearch::catalogueWithoutTheTable()
{
    TableFixture fixture(2);
    QCOMPARE(ContentSearch::indexedWordLength(fixture.connection), std::nullopt);
    // Depends on the columns alone: it holds here although the text table is missing.
    QVERIFY(ContentSearch::appliesTo(fixture.table.columns()));
    // The same kind of table, but codigo is not a primary key, and that alone rules the search
    // out.
    TableFixture noKey(1, "CREATE TABLE documentos (codigo BIGINT, ficherodescripcion VARCHAR(255), "
                          "ficherorutafisica VARCHAR(255), ficherocontenido LONGBLOB, fechaalta DATETIME, "
                          "observacion TEXT)");
    QVERIFY(!ContentSearch::appliesTo(noKey.table.columns()));
}

// Runs on a QCoreApplication, with no display. The .moc has to be included below because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_ContentSearch)
#include "tst_contentsearch.moc"
