// The record engine reads a keyed table a small window at a time: every move,
// delete, re-read and find must reach the same rows as if the whole table
// were in memory, while the rows held stay bounded. A window of two rows
// puts an edge under almost every step.
#include "TableFixture.h"

#include "store/RecordTable.h"

#include <QtTest>

// Moves through small tables on a test server and compares the names met on the way with those
// that a full read in key order would give. WindowFixture sets the window size and goes to the
// first row, walk then steps from wherever the table stands, and filas spells out the names
// expected. Rows are told apart by description, since the server chooses their keys. Each test
// builds its own database, so deletions and changes made in one are not seen by another.
class tst_KeysetWindow : public QObject {
    Q_OBJECT

private slots:
    void stepsCrossWindowEdgesBothWays_data();
    void stepsCrossWindowEdgesBothWays();
    void firstAndLastReadFromEitherEnd();
    void deleteTakesTheFollowingRowOrTheNewLast_data();
    void deleteTakesTheFollowingRowOrTheNewLast();
    void refreshReadsTheWindowAroundTheCurrentRecord();
    void otherUsersChangesShowAsWindowsAreRead();
    void compositeKeyIsReadInKeyOrder();
    void tableWithoutPrimaryKeyIsReadWhole();
    void findSearchesEveryRowOnTheServer_data();
    void findSearchesEveryRowOnTheServer();
    void findIgnoresCaseAndAccentsWhateverTheCollation_data();
    void findIgnoresCaseAndAccentsWhateverTheCollation();
};

namespace {

// `count` documents "fila 1" … "fila count", read two at a time.
struct WindowFixture : TableFixture {
    // The size is set before first(), so that this move is already made with the small window.
    explicit WindowFixture(int count, int window = 2) : TableFixture(count)
    {
        table.setWindowSize(window);
        table.first();
    }

    QString name() { return table.tTablaficherodescripcion.asString(); }
};

// The names met by `steps` steps forward (or back), the current one first.
QStringList walk(WindowFixture& fixture, int steps, bool forward)
{
    // The starting name goes in before the loop, so n steps give n + 1 names: six steps from fila
    // 1 name fila 1 to fila 7. A step off either end leaves the current row in place, and its name
    // then appears twice.
    QStringList names{fixture.name()};
    for (int i = 0; i < steps; ++i) {
        forward ? fixture.table.next() : fixture.table.prior();
        names << fixture.name();
    }
    return names;
}

// The numbers are given in the order met, so filas({4, 2, 1}) describes a walk back over the gap
// left by fila 3.
QStringList filas(std::initializer_list<int> numbers)
{
    QStringList names;
    for (int n : numbers)
        names << QStringLiteral("fila %1").arg(n);
    return names;
}

std::vector<int> searchedColumns(DocumentTable& table)
{
    return {table.tTablaficherodescripcion.columnIndex(), table.tTablaobservacion.columnIndex(),
            table.tTablaficherorutafisica.columnIndex()};
}

}

void tst_KeysetWindow::stepsCrossWindowEdgesBothWays_data()
{
    QTest::addColumn<int>("window");
    // A window of one row makes every step cross an edge, while 50 exceeds the seven rows of the
    // table, so the same steps are also checked with no edge at all.
    QTest::newRow("one row") << 1;
    QTest::newRow("two rows") << 2;
    QTest::newRow("three rows") << 3;
    QTest::newRow("the whole table") << 50;
}

void tst_KeysetWindow::stepsCrossWindowEdgesBothWays()
{
    QFETCH(int, window);
    WindowFixture fixture(7, window);
    QVERIFY(fixture.table.readsByKey());
    QCOMPARE(walk(fixture, 6, true), filas({1, 2, 3, 4, 5, 6, 7}));
    // Landing on the last row is not yet the end: eof() turns true only when a further step finds
    // no row, and fila 7 then stays current.
    QVERIFY(!fixture.table.eof());
    fixture.table.next();
    QVERIFY(fixture.table.eof());
    QCOMPARE(fixture.name(), QStringLiteral("fila 7"));
    // At most two windows are held: 2, 4 and 6 rows for windows of 1, 2 and 3.
    QVERIFY(fixture.table.rowCount() <= std::max(2 * window, 2));

    // Starts from the row on which next() failed. The first step back must reach fila 6 and not be
    // spent on leaving the end.
    QCOMPARE(walk(fixture, 6, false), filas({7, 6, 5, 4, 3, 2, 1}));
    QVERIFY(!fixture.table.bof());
    fixture.table.prior();
    QVERIFY(fixture.table.bof());
    QCOMPARE(fixture.name(), QStringLiteral("fila 1"));
    QVERIFY(fixture.table.rowCount() <= std::max(2 * window, 2));

    // Back and forth over one edge reads nothing twice into the window.
    QCOMPARE(walk(fixture, 3, true), filas({1, 2, 3, 4}));
    QCOMPARE(walk(fixture, 2, false), filas({4, 3, 2}));
}

void tst_KeysetWindow::firstAndLastReadFromEitherEnd()
{
    WindowFixture fixture(9);
    fixture.table.last();
    QCOMPARE(fixture.name(), QStringLiteral("fila 9"));
    // Unlike a step onto the last row, last() sets eof() at once, and first() below does the same
    // with bof().
    QVERIFY(fixture.table.eof());
    QVERIFY(!fixture.table.bof());
    QCOMPARE(walk(fixture, 3, false), filas({9, 8, 7, 6}));
    fixture.table.first();
    QCOMPARE(fixture.name(), QStringLiteral("fila 1"));
    QVERIFY(fixture.table.bof());
    QVERIFY(!fixture.table.eof());
    QCOMPARE(walk(fixture, 2, true), filas({1, 2, 3}));
}

void tst_KeysetWindow::deleteTakesTheFollowingRowOrTheNewLast_data()
{
    // Steps are counted from fila 1, so 1 deletes fila 2 and 4 deletes fila 5. The list in
    // thenBack begins with the row that is current after the deletion.
    QTest::addColumn<int>("stepsBefore");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("thenBack");
    // "fila 2" ends the first window: the row after it is read by key.
    QTest::newRow("at the window's end") << 1 << "fila 3" << filas({3, 1});
    // Two steps reach fila 3. Once it is gone fila 4 is current, and one step back must cross the
    // gap to fila 2.
    QTest::newRow("at the window's start") << 2 << "fila 4" << filas({4, 2, 1});
    // Nothing follows fila 5, so the row before it becomes current.
    QTest::newRow("the last row") << 4 << "fila 4" << filas({4, 3, 2});
}

void tst_KeysetWindow::deleteTakesTheFollowingRowOrTheNewLast()
{
    QFETCH(int, stepsBefore);
    QFETCH(QStringList, thenBack);
    WindowFixture fixture(5);
    walk(fixture, stepsBefore, true);
    fixture.table.deleteRecord();
    // QTEST takes the expected value from the column "after" itself, which is why that column is
    // not fetched above.
    QTEST(fixture.name(), "after");
    QCOMPARE(fixture.database.rowCount(), 4);
    // The list includes the row the walk starts on, so it takes one step fewer than it has names.
    QCOMPARE(walk(fixture, int(thenBack.size()) - 1, false), thenBack);
}

void tst_KeysetWindow::refreshReadsTheWindowAroundTheCurrentRecord()
{
    WindowFixture fixture(12);
    fixture.table.last();
    // Three steps back from fila 12 stop on fila 9, which has rows on both sides for the refresh
    // to find again.
    walk(fixture, 3, false);
    QCOMPARE(fixture.name(), QStringLiteral("fila 9"));
    fixture.table.refresh();
    QCOMPARE(fixture.name(), QStringLiteral("fila 9"));
    QCOMPARE(walk(fixture, 3, false), filas({9, 8, 7, 6}));
    // Passes fila 9 and goes on to fila 10, so the rows after the refreshed record are checked as
    // well as those before it.
    QCOMPARE(walk(fixture, 4, true), filas({6, 7, 8, 9, 10}));

    // The same key holding another record: the first row becomes current.
    fixture.database.exec("UPDATE documentos SET ficherodescripcion = 'otra' WHERE ficherodescripcion = 'fila 10'");
    fixture.table.refresh();
    QCOMPARE(fixture.name(), QStringLiteral("fila 1"));
}

void tst_KeysetWindow::otherUsersChangesShowAsWindowsAreRead()
{
    WindowFixture fixture(6);
    // Fila N gets key 10 × N, whatever keys the server gave (a Galera cluster
    // steps them by its size); from the top down, so none is taken twice.
    fixture.database.exec(
        "UPDATE documentos SET codigo = 10 * CAST(SUBSTRING(ficherodescripcion, 6) AS UNSIGNED) ORDER BY codigo DESC");
    // Between fila 4 and fila 5 in key order, and past the end.
    fixture.table.first();
    // Fila 4 and fila 5 now have the keys 40 and 50, so a window read onwards from key 40 must
    // meet 45 first. Key 70 comes after fila 6, whose key is 60.
    fixture.database.exec("INSERT INTO documentos (codigo, ficherodescripcion) VALUES (45, 'nueva'), (70, 'final')");
    fixture.database.exec("DELETE FROM documentos WHERE ficherodescripcion = 'fila 3'");
    // fila 2 was read with fila 1; fila 3 was not read yet and is gone.
    QCOMPARE(walk(fixture, 6, true),
             (QStringList{"fila 1", "fila 2", "fila 4", "nueva", "fila 5", "fila 6", "final"}));
    // The walk ended on "final", so fila 6 is the row just before it and was already read when it
    // is deleted.
    fixture.database.exec("DELETE FROM documentos WHERE ficherodescripcion = 'fila 6'");
    // Still in the window: it shows, and storing it says it is gone.
    fixture.table.prior();
    QCOMPARE(fixture.name(), QStringLiteral("fila 6"));
    fixture.table.edit();
    fixture.table.tTablaficherodescripcion.setAsString(QStringLiteral("cambiada"));
    // The edit is accepted, and the missing row comes to light only when post() stores it. An
    // empty text from errorOf would mean that post() had gone through.
    QVERIFY(!errorOf([&] { fixture.table.post(); }).isEmpty());
}

void tst_KeysetWindow::compositeKeyIsReadInKeyOrder()
{
    // Stored out of order; key order is (serie, numero), numero alone repeats.
    TestDatabase database("CREATE TABLE pares (serie INT, numero INT, nombre VARCHAR(20), "
                          "PRIMARY KEY (serie, numero)) CHARACTER SET utf8mb4");
    // The letters follow the key: a is (1, 1), b (1, 2), c (2, 1), d (2, 2), e (2, 3) and f (3,
    // 1). After (1, 2) comes (2, 1), whose numero is smaller, so a window that went by numero
    // alone would pass over c.
    database.exec("INSERT INTO pares VALUES (2, 1, 'c'), (1, 2, 'b'), (3, 1, 'f'), (1, 1, 'a'), (2, 3, 'e'), "
                  "(2, 2, 'd')");
    DbConnection connection;
    connection.settings() = database.settings();
    // Only nombre is declared as a field. The rows must come in key order although the caller
    // names neither serie nor numero.
    RecordTable table(connection, {QStringLiteral("pares"), {{QStringLiteral("nombre"), ColumnKind::String, true}}});
    table.setWindowSize(2);
    table.open();
    auto names = [&](int steps, bool forward) {
        QString seen = table.field(0).asString();
        for (int i = 0; i < steps; ++i) {
            forward ? table.next() : table.prior();
            seen += table.field(0).asString();
        }
        return seen;
    };
    // Six steps over six rows: the last one runs off the end and stays on f, hence the repeated
    // letter and the eof() that follows.
    QCOMPARE(names(6, true), QStringLiteral("abcdeff"));
    QVERIFY(table.eof());
    QCOMPARE(names(6, false), QStringLiteral("fedcbaa"));
    QVERIFY(table.bof());
    table.last();
    QCOMPARE(names(2, false), QStringLiteral("fed"));
    table.refresh();
    // The refresh took place on d, so reaching c and b shows that the position was found again by
    // both key columns.
    QCOMPARE(names(2, false), QStringLiteral("dcb"));
    // The search runs from b over c and d to e, and the capital letter checks that case is
    // ignored.
    QVERIFY(table.find(QStringLiteral("E"), {table.field(0).columnIndex()}, TextSearch::Direction::Forward));
    QCOMPARE(names(1, true), QStringLiteral("ef"));
}

void tst_KeysetWindow::tableWithoutPrimaryKeyIsReadWhole()
{
    // Here codigo is a plain column that may repeat or be null, so it gives no sure place from
    // which to ask for the next window.
    TableFixture fixture(5, "CREATE TABLE documentos (codigo BIGINT, ficherodescripcion VARCHAR(255), "
                            "ficherorutafisica VARCHAR(255), ficherocontenido LONGBLOB, fechaalta DATETIME, "
                            "observacion TEXT) CHARACTER SET utf8mb4");
    fixture.table.setWindowSize(2);
    // Reads the rows again after the size is set, so the five rows counted below are held in spite
    // of a window of two.
    fixture.table.refresh();
    QVERIFY(!fixture.table.readsByKey());
    QCOMPARE(fixture.table.rowCount(), 5);
    fixture.table.last();
    QVERIFY(fixture.table.eof());
    // Rows are numbered from zero: the last of five is 4, and the row with "nota 3" is 2.
    QCOMPARE(fixture.table.currentRow(), 4);
    fixture.table.moveTo(0);
    const auto searched = searchedColumns(fixture.table);
    QVERIFY(fixture.table.find(QStringLiteral("NOTA 3"), searched, TextSearch::Direction::Forward));
    QCOMPARE(fixture.table.currentRow(), 2);
}

void tst_KeysetWindow::findSearchesEveryRowOnTheServer_data()
{
    // The search starts on row number "from", counted from 1. An empty "expected" means that
    // nothing is found.
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("expected");
    // Rows: fila 1 … fila 8; fila 3's remarks hold the awkward texts, fila 7's path "100%".
    QTest::newRow("ahead, past the window") << 1 << "nota 6" << true << "fila 6";
    QTest::newRow("wraps past the end") << 6 << "fila 2" << true << "fila 2";
    // Going back from fila 2, the search meets fila 1, then 8, 7 and 6 before fila 5.
    QTest::newRow("wraps past the start") << 2 << "fila 5" << false << "fila 5";
    // The current row is tried after all the others, so a text that it alone holds is still found.
    QTest::newRow("ends with the current row") << 4 << "fila 4" << true << "fila 4";
    QTest::newRow("percent is itself") << 1 << "0%" << true << "fila 7";
    QTest::newRow("underscore is itself") << 1 << "a_b" << true << "fila 3";
    QTest::newRow("backslash is itself") << 1 << "c:\\dir" << true << "fila 3";
    QTest::newRow("quotes") << 1 << "l'a \"b\"" << true << "fila 3";
    QTest::newRow("the escape character") << 1 << "!x" << true << "fila 3";
    QTest::newRow("across a line break") << 1 << "final" << true << "fila 3";
    // As a pattern a%b would match the remarks of fila 3, where an a stands before a b. As plain
    // text it occurs nowhere.
    QTest::newRow("not found") << 2 << "a%b" << true << "";
    // As a wildcard the underscore would match the space in "fila 1".
    QTest::newRow("underscore is no wildcard") << 2 << "fila_1" << true << "";
    // The text sought has two backslashes and the remarks have one. Reading the pair as one
    // escaped backslash would wrongly find fila 3.
    QTest::newRow("backslash escapes nothing") << 2 << "c:\\\\dir" << true << "";
}

void tst_KeysetWindow::findSearchesEveryRowOnTheServer()
{
    QFETCH(int, from);
    QFETCH(QString, text);
    QFETCH(bool, forward);
    QFETCH(QString, expected);
    WindowFixture fixture(8);
    // Once C++ and SQL have undone their escapes, the remarks read l'a "b" a_b c:\dir !x, then a
    // line break and "linea final".
    fixture.database.exec("UPDATE documentos SET observacion = 'l''a \"b\" a_b c:\\\\dir !x\\r\\nlinea final' "
                          "WHERE ficherodescripcion = 'fila 3'");
    fixture.database.exec("UPDATE documentos SET ficherorutafisica = '100%' WHERE ficherodescripcion = 'fila 7'");
    walk(fixture, from - 1, true);
    const bool found = fixture.table.find(text, searchedColumns(fixture.table),
                                          forward ? TextSearch::Direction::Forward : TextSearch::Direction::Backward);
    QCOMPARE(found, !expected.isEmpty());
    // A search that fails must leave the current row alone. The texts not found are sought from
    // fila 2, so a stray move to the first row would show.
    QCOMPARE(fixture.name(), expected.isEmpty() ? QStringLiteral("fila %1").arg(from) : expected);
    // Two windows of two rows remain the limit even after a match far from the start: rows passed
    // over must not pile up in the table.
    QVERIFY(fixture.table.rowCount() <= 4);
}

void tst_KeysetWindow::findIgnoresCaseAndAccentsWhateverTheCollation_data()
{
    QTest::addColumn<QByteArray>("column");
    QTest::addColumn<QByteArray>("columnType");
    const QByteArray name("ficherodescripcion");
    // A _bin collation compares characters by their code, so matching by the column's own rules
    // would not find "ACCIÓN" for "accion".
    QTest::newRow("utf8mb4, accent-sensitive") << name << QByteArray("VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin");
    QTest::newRow("latin1") << name << QByteArray("VARCHAR(255) CHARACTER SET latin1");
    QTest::newRow("latin1, binary collation") << name << QByteArray("VARCHAR(255) CHARACTER SET latin1 COLLATE latin1_bin");
    QTest::newRow("utf8mb3") << name << QByteArray("VARCHAR(255) CHARACTER SET utf8mb3");
    // As a catalogue made on Windows may hold its remarks: bytes, read as UTF-8.
    QTest::newRow("remarks as bytes") << QByteArray("observacion") << QByteArray("BLOB");
}

void tst_KeysetWindow::findIgnoresCaseAndAccentsWhateverTheCollation()
{
    QFETCH(QByteArray, column);
    QFETCH(QByteArray, columnType);
    QByteArray definition = "CREATE TABLE documentos (codigo BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                            "ficherodescripcion VARCHAR(255), ficherorutafisica VARCHAR(255), "
                            "ficherocontenido LONGBLOB, fechaalta DATETIME, observacion TEXT) CHARACTER SET utf8mb4";
    // The text replaced must agree to the letter with the definition above. Otherwise the column
    // would keep its plain type and the data row would test nothing of its own.
    definition.replace(column + (column == "observacion" ? " TEXT" : " VARCHAR(255)"), column + ' ' + columnType);
    TableFixture fixture(0, definition,
                         {"INSERT INTO documentos (" + column + ") VALUES ('Informe'), ('ACCIÓN de gracias'), "
                          "('Pequeña'), ('Carta')"});
    Field& searchedField = column == "observacion" ? fixture.table.tTablaobservacion : fixture.table.tTablaficherodescripcion;
    // With one row to a window, the matches lie beyond the row first read.
    fixture.table.setWindowSize(1);
    fixture.table.first();
    const auto searched = searchedColumns(fixture.table);
    QVERIFY(fixture.table.find(QStringLiteral("accion"), searched, TextSearch::Direction::Forward));
    QCOMPARE(searchedField.asString(), QStringLiteral("ACCIÓN de gracias"));
    QVERIFY(fixture.table.find(QStringLiteral("PEQUENA"), searched, TextSearch::Direction::Forward));
    QCOMPARE(searchedField.asString(), QStringLiteral("Pequeña"));
    // Ignoring accents must not loosen the match: "acciones" begins like "ACCIÓN" but is in no
    // row.
    QVERIFY(!fixture.table.find(QStringLiteral("acciones"), searched, TextSearch::Direction::Forward));
}

QTEST_GUILESS_MAIN(tst_KeysetWindow)
#include "tst_keysetwindow.moc"
