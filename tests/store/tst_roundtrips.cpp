// What each command costs in round trips to the server, counted at a relay
// that holds every byte a little while each way, as a distant link does: on
// a VPN every round trip is tens of milliseconds the user waits. A command
// that takes more than its goal fails here.
#include "RelayedTable.h"
#include "TableFixture.h"

#include "store/ListWindow.h"

#include <QtTest>


// Qt Test runs each _data slot first and then its partner once per row. QFETCH looks a column up
// by name and checks its type, so addColumn, the values streamed and QFETCH must be changed
// together.
class tst_RoundTrips : public QObject {
    Q_OBJECT

private slots:
    void commandTakesItsRoundTrips_data();
    void commandTakesItsRoundTrips();
    void listTakesItsRoundTrips_data();
    void listTakesItsRoundTrips();
};

namespace {

using Step = std::function<void(DocumentTable&)>;

// Four windows of rows, so the first and the last row cannot be held together, and a jump from one
// end to the other has to ask the server.
constexpr int documents = 40;
constexpr int window = 10;

// Column indexes of name, remark and path, the three columns find() looks in. They are asked of
// the table's own fields, so they hold whatever order the columns have.
std::vector<int> searched(DocumentTable& table)
{
    return {table.tTablaficherodescripcion.columnIndex(), table.tTablaobservacion.columnIndex(),
            table.tTablaficherorutafisica.columnIndex()};
}

void findText(DocumentTable& table, const QString& text)
{
    table.find(text, searched(table), TextSearch::Direction::Forward);
}

}

// Each row gives a step that brings the table to a starting point, the command whose trips are
// counted, and the most trips it may take. The first step's trips are left out of the count.
void tst_RoundTrips::commandTakesItsRoundTrips_data()
{
    QTest::addColumn<Step>("before");
    QTest::addColumn<Step>("command");
    QTest::addColumn<int>("goal");

    const Step nothing = [](DocumentTable&) {};
    const Step open = [](DocumentTable& table) { table.open(); };
    // rowCount() - 1 is the last row held after opening, so the next() that follows has to go past
    // the edge.
    const Step atLastHeld = [](DocumentTable& table) {
        table.open();
        table.moveTo(table.rowCount() - 1);
    };
    // After last() the rows held are those at the end of the table, and row 0 is the first of
    // them, so prior() has to read backwards.
    const Step atFirstHeldOfLast = [](DocumentTable& table) {
        table.open();
        table.last();
        table.moveTo(0);
    };
    // Stops short of post(): the record is left in Edit state with a changed name, so the post
    // being measured has something to send.
    const Step editedName = [](DocumentTable& table) {
        table.open();
        table.next();
        table.edit();
        table.tTablaficherodescripcion.setAsString(QStringLiteral("cambiado"));
    };
    const Step newDocument = [](DocumentTable& table) {
        table.open();
        table.insert();
        table.tTablaficherodescripcion.setAsString(QStringLiteral("nuevo"));
    };
    const Step inTheMiddle = [](DocumentTable& table) {
        table.open();
        table.moveTo(4);
    };

    // Logging in is counted on its own below; these are the commands' own trips.
    QTest::newRow("window shown (after the login)") << nothing << open << 2;
    QTest::newRow("Primero") << atLastHeld << Step([](DocumentTable& t) { t.first(); }) << 1;
    QTest::newRow("Último") << open << Step([](DocumentTable& t) { t.last(); }) << 1;
    QTest::newRow("Siguiente inside the window") << open << Step([](DocumentTable& t) { t.next(); }) << 0;
    QTest::newRow("Siguiente across the window's edge") << atLastHeld << Step([](DocumentTable& t) { t.next(); }) << 1;
    QTest::newRow("Anterior across the window's edge") << atFirstHeldOfLast
                                                       << Step([](DocumentTable& t) { t.prior(); }) << 1;
    // The rows above allow next() across the edge and first() one trip each. That uses up the goal
    // of 2, so the moveTo() back to the edge has to be free.
    QTest::newRow("the same edge again") << atLastHeld << Step([](DocumentTable& t) {
        t.next();
        t.first();
        t.moveTo(t.rowCount() - 1);
    }) << 2;
    QTest::newRow("stored edit") << editedName << Step([](DocumentTable& t) { t.post(); }) << 1;
    QTest::newRow("stored new document") << newDocument << Step([](DocumentTable& t) { t.post(); }) << 1;
    QTest::newRow("Borrar") << inTheMiddle << Step([](DocumentTable& t) { t.deleteRecord(); }) << 1;
    QTest::newRow("Actualizar") << inTheMiddle << Step([](DocumentTable& t) { t.refresh(); }) << 1;
    QTest::newRow("Buscar, a match ahead") << open
                                           << Step([](DocumentTable& t) { findText(t, QStringLiteral("nota 30")); })
                                           << 1;
    QTest::newRow("Buscar, round the end") << inTheMiddle
                                           << Step([](DocumentTable& t) { findText(t, QStringLiteral("nota 2")); })
                                           << 1;
    QTest::newRow("Buscar, no match") << open
                                      << Step([](DocumentTable& t) { findText(t, QStringLiteral("ninguno")); }) << 1;
    QTest::newRow("size of the attachment") << open << Step([](DocumentTable& t) {
        t.tTablaficherocontenido.dataSize();
    }) << 1;
}

// Every row gets a fixture of its own, so rows read by one command cannot make a later one look
// cheaper.
void tst_RoundTrips::commandTakesItsRoundTrips()
{
    QFETCH(Step, before);
    QFETCH(Step, command);
    QFETCH(int, goal);
    RelayedTable fixture(documents, window);
    const int login = loginRoundTrips();
    before(fixture.table);
    // If the first step left the connection closed, the command logs in too, and those trips are
    // added to the start to cancel out. With a login of 5 trips and 7 counted after open(), 7 - (0
    // + 5) leaves 2.
    const int start = fixture.relay.roundTrips() + (fixture.connection.isOpen() ? 0 : login);
    command(fixture.table);
    const int trips = fixture.relay.roundTrips() - start;
    // The goal is an upper limit: a command that takes fewer trips passes.
    QVERIFY2(trips <= goal, qPrintable(QStringLiteral("%1 round trips, goal %2").arg(trips).arg(goal)));
}

// With 40 documents and a window of 10, the rows asked for start at 0, at 12 (window + 2) and at
// 35 (documents - 5).
void tst_RoundTrips::listTakesItsRoundTrips_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("firstShown");
    QTest::addColumn<int>("goal");

    QTest::newRow("opened") << QString() << 0 << 1;
    QTest::newRow("a page past the rows held") << QString() << window + 2 << 1;
    QTest::newRow("the last page") << QString() << documents - 5 << 1;
}

void tst_RoundTrips::listTakesItsRoundTrips()
{
    QFETCH(QString, filter);
    QFETCH(int, firstShown);
    QFETCH(int, goal);
    RelayedTable fixture(documents, window);
    // Opening the table first logs in and makes its columns known, so neither is counted against
    // the list.
    fixture.table.open();
    std::vector<ColumnInfo> columns;
    for (const Field* field : {&fixture.table.tTablaficherodescripcion, &fixture.table.tTablacodigo})
        columns.push_back(fixture.table.columns()[size_t(field->columnIndex())]);
    ListWindow list(fixture.connection, fixture.table.tableName(), columns, window / 2);
    list.setFilter(filter, {fixture.table.tTablaficherodescripcion.fieldName()});
    // For the row that starts at 0 this is the start that counts, and reset() is what is measured.
    // For the others the start is taken again after reset(), so ensure() is measured alone.
    int start = fixture.relay.roundTrips();
    list.reset();
    if (firstShown > 0) {
        start = fixture.relay.roundTrips();
        // Asks for a few rows from firstShown on: 12 to 15, or 35 to 38, which still lies inside
        // the 40 documents.
        list.ensure(firstShown, firstShown + 3);
    }
    const int trips = fixture.relay.roundTrips() - start;
    QVERIFY2(trips <= goal, qPrintable(QStringLiteral("%1 round trips, goal %2").arg(trips).arg(goal)));
}

QTEST_GUILESS_MAIN(tst_RoundTrips)
#include "tst_roundtrips.moc"
