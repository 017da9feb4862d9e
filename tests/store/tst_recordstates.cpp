// The record states of the documents table: one table of (state the table is
// in, rows stored, operation) against (state, begin/end marks, current row,
// rows on the server afterwards).
#include "TableFixture.h"
#include "TableOperations.h"

#include "store/DocumentTable.h"

#include <QtTest>

// Most cases are rows of one table: transitions_data() names the operations as strings, and
// transitions() runs them against a fresh fixture and compares the outcome. The other tests call
// the table directly, because they check what a row has no column for: field values, a closed
// connection and signals.
class tst_RecordStates : public QObject {
    Q_OBJECT

private slots:
    void transitions_data();
    void transitions();
    void newRecordIsDatedNowAndCountsAsChanged();
    void editOnEmptyTableStartsNewRecord();
    void deleteInInsertStateContactsNoServer();
    void notificationsReachListeners();
};

namespace {

// Every new record gets its creation date from the after-insert handler, so it counts as changed
// before anything is typed. The rows where leaving an insert stores it depend on this.
struct Fixture : TableFixture {
    explicit Fixture(int rows) : TableFixture(rows) { table.setAfterInsert(stampCreationDate); }
};

// Steps only these rows take before the operation under test.
const TableOperations::Table ownSteps{
    {QStringLiteral("change"),
     [](DocumentTable& t) { t.tTablaficherodescripcion.setAsString(QStringLiteral("cambiado")); }},
    // A new record with nothing in it, not even the date.
    {QStringLiteral("undated"), [](DocumentTable& t) { t.setAfterInsert({}); }},
};

}

void tst_RecordStates::transitions_data()
{
    // The operations that bring the table to where the row starts.
    QTest::addColumn<QString>("before");
    // Rows stored before the table is used; serverRows below is the number left afterwards.
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<RecordState>("state");
    QTest::addColumn<bool>("bof");
    QTest::addColumn<bool>("eof");
    // Counted from zero, and -1 when there are no rows. While a new record is open, this stays the
    // row the insert started from: "middle insert" moves to row 1 and still expects 1.
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("serverRows");
    QTest::addColumn<QString>("error");

    const auto B = RecordState::Browse, E = RecordState::Edit, I = RecordState::Insert;
    const QString none;
    QTest::newRow("browse edit") << "" << 3 << "edit" << E << true << false << 0 << 3 << none;
    // Starting a new record leaves the begin and end marks as they were.
    QTest::newRow("empty edit starts a record") << "" << 0 << "edit" << I << true << true << -1 << 0 << none;
    QTest::newRow("browse insert") << "" << 3 << "insert" << I << true << false << 0 << 3 << none;
    QTest::newRow("middle insert") << "next" << 3 << "insert" << I << false << false << 1 << 3 << none;
    QTest::newRow("last insert") << "last" << 3 << "insert" << I << false << true << 2 << 3 << none;
    QTest::newRow("empty insert") << "" << 0 << "insert" << I << true << true << -1 << 0 << none;
    QTest::newRow("edit edit stays") << "edit change" << 3 << "edit" << E << true << false << 0 << 3 << none;
    QTest::newRow("edit post") << "edit change" << 3 << "post" << B << false << false << 0 << 3 << none;
    QTest::newRow("insert post") << "insert" << 3 << "post" << B << false << false << 0 << 4 << none;
    // An explicit post stores even an untouched record, giving 4 rows, whereas moving away from
    // one drops it and leaves 3. "undated" has to come before "insert", since the handler it
    // clears runs when the record is started.
    QTest::newRow("unchanged insert post") << "undated insert" << 3 << "post" << B << false << false << 0 << 4 << none;
    QTest::newRow("edit cancel") << "edit change" << 3 << "cancel" << B << false << false << 0 << 3 << none;
    QTest::newRow("insert cancel") << "insert" << 3 << "cancel" << B << false << false << 0 << 3 << none;
    QTest::newRow("insert next stores") << "insert" << 3 << "next" << B << false << false << 1 << 4 << none;
    QTest::newRow("unchanged insert next drops") << "undated insert" << 3 << "next" << B << false << false << 1 << 3 << none;
    QTest::newRow("unchanged edit next") << "edit" << 3 << "next" << B << false << false << 1 << 3 << none;
    // The second insert first stores the pending record, hence 4 rows on the server, and then
    // opens another that is not stored yet.
    QTest::newRow("insert insert") << "insert" << 3 << "insert" << I << false << false << 0 << 4 << none;
    QTest::newRow("edit refresh") << "edit change" << 3 << "refresh" << B << false << false << 0 << 3 << none;
    // The stored record stays current, wherever the server now returns it.
    QTest::newRow("insert refresh stores") << "insert" << 3 << "refresh" << B << false << false << 3 << 4 << none;
    // The following row moves up into the deleted one's place, so the current row stays 0 with 2
    // rows left.
    QTest::newRow("edit delete") << "edit change" << 3 << "delete" << B << false << false << 0 << 2 << none;
    QTest::newRow("insert delete drops") << "insert" << 3 << "delete" << B << false << false << 0 << 3 << none;
    QTest::newRow("empty insert delete") << "insert" << 0 << "delete" << B << true << true << -1 << 0 << none;
    QTest::newRow("browse delete") << "" << 3 << "delete" << B << false << false << 0 << 2 << none;
    // No row follows, so the current one falls back from 2 to 1. The end mark goes, although row 1
    // is now the last.
    QTest::newRow("delete last row") << "last" << 3 << "delete" << B << false << false << 1 << 2 << none;
    QTest::newRow("delete only row") << "" << 1 << "delete" << B << true << true << -1 << 0 << none;
    // The only row that expects an error; the table must still be in Browse with both marks set.
    QTest::newRow("empty delete")
        << "" << 0 << "delete" << B << true << true << -1 << 0
        << "Cannot perform this operation on an empty dataset";
    QTest::newRow("first") << "last" << 3 << "first" << B << true << false << 0 << 3 << none;
    QTest::newRow("last") << "" << 3 << "last" << B << false << true << 2 << 3 << none;
    QTest::newRow("next") << "" << 3 << "next" << B << false << false << 1 << 3 << none;
    QTest::newRow("next at end") << "last" << 3 << "next" << B << false << true << 2 << 3 << none;
    QTest::newRow("prior at start") << "" << 3 << "prior" << B << true << false << 0 << 3 << none;
    // Stepping back onto row 0 does not set the begin mark, while "first" reaches the same row and
    // does. The marks therefore can't be derived from the current row alone.
    QTest::newRow("prior") << "next" << 3 << "prior" << B << false << false << 0 << 3 << none;
    // With nowhere to go the row stays 0, but the end mark is set and the begin mark cleared.
    QTest::newRow("one row next") << "" << 1 << "next" << B << false << true << 0 << 1 << none;
    QTest::newRow("empty next") << "" << 0 << "next" << B << true << true << -1 << 0 << none;
    QTest::newRow("empty refresh") << "" << 0 << "refresh" << B << true << true << -1 << 0 << none;
    QTest::newRow("refresh keeps row") << "next" << 3 << "refresh" << B << false << false << 1 << 3 << none;
}

void tst_RecordStates::transitions()
{
    QFETCH(QString, before);
    QFETCH(int, rows);
    QFETCH(QString, operation);
    Fixture fixture(rows);
    DocumentTable& table = fixture.table;
    // Runs outside the try block, so an error in the preparation fails the test instead of passing
    // for the expected one.
    TableOperations::run(table, before, ownSteps);

    QString error;
    try {
        TableOperations::run(table, operation);
    } catch (const DossavaError& raised) {
        error = raised.userMessage();
    }
    // Compared first because QTEST returns on a mismatch: an unexpected error is then reported
    // itself, not as a wrong state.
    QTEST(error, "error");
    QTEST(table.state(), "state");
    QTEST(table.bof(), "bof");
    QTEST(table.eof(), "eof");
    QTEST(table.currentRow(), "current");
    // Counted through the fixture's database, not from the rows the table holds.
    QTEST(fixture.database.rowCount(), "serverRows");
}

void tst_RecordStates::newRecordIsDatedNowAndCountsAsChanged()
{
    Fixture fixture(2);
    DocumentTable& table = fixture.table;
    // The second of slack allows for a stamp without milliseconds: at 10:00:05.700 the limit is
    // 10:00:04.700, so a stamp of 10:00:05 still passes.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    table.insert();
    QVERIFY(table.isModified());
    QVERIFY(table.tTablafechaalta.asDateTime() >= before);
    QVERIFY(table.tTablafechaalta.asDateTime() <= QDateTime::currentDateTime());
    // Nothing typed: moving away still stores a row with only the date set.
    table.last();
    QCOMPARE(fixture.database.rowCount(), 3);
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM documentos WHERE fechaalta IS NOT NULL AND "
                                     "ficherodescripcion IS NULL AND ficherocontenido IS NULL"),
             QByteArray("1"));
}

void tst_RecordStates::editOnEmptyTableStartsNewRecord()
{
    Fixture fixture(0);
    fixture.table.edit();
    QCOMPARE(fixture.table.state(), RecordState::Insert);
    // The date shows that the after-insert handler also runs when edit() is what starts the
    // record.
    QVERIFY(!fixture.table.tTablafechaalta.isNull());
    fixture.table.post();
    QCOMPARE(fixture.database.rowCount(), 1);
}

void tst_RecordStates::deleteInInsertStateContactsNoServer()
{
    Fixture fixture(2);
    // The record is started while the connection is still open; only discarding it has to work
    // without one.
    fixture.table.insert();
    // With the connection gone, any statement would fail.
    fixture.connection.close();
    fixture.table.deleteRecord();
    QCOMPARE(fixture.table.state(), RecordState::Browse);
    QCOMPARE(fixture.table.rowCount(), 2);
}

void tst_RecordStates::notificationsReachListeners()
{
    Fixture fixture(2);
    DocumentTable& table = fixture.table;
    // The spies are attached after the fixture is built, so signals from setting it up are not
    // counted.
    QSignalSpy states(&table, &DocumentTable::stateChanged);
    QSignalSpy records(&table, &DocumentTable::recordChanged);
    QSignalSpy fields(&table, &DocumentTable::fieldChanged);
    table.edit();
    table.tTablaobservacion.setAsString(QStringLiteral("nota"));
    table.next();
    // The state changes at the edit and at the store on leaving the record;
    // the record at that store and at the move.
    QCOMPARE(states.count(), 2);
    QCOMPARE(records.count(), 2);
    // The one signal comes from the assignment; storing the record and moving on add none.
    QCOMPARE(fields.count(), 1);
    QCOMPARE(fields.at(0).at(0).toInt(), 5);
}

QTEST_GUILESS_MAIN(tst_RecordStates)
#include "tst_recordstates.moc"
