// Storing records: what post, delete and refresh leave on the server, what
// another connection's changes meanwhile do to them, and that values of every
// kind and size arrive byte for byte.
#include "TableFixture.h"
#include "TableOperations.h"

#include "store/DocumentTable.h"
#include "store/StoredValue.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <functional>

// Drives a DocumentTable against a real database and checks most outcomes twice, in the table's
// own fields and state and on the server through the fixture's separate connection. That second
// connection also plays the other user, whose change is slipped in between the table's read and
// its store or re-read. errorOf() turns a failure into text, so an empty string means the
// operation went through. Where it matters what a later program would see, a FreshView reads the
// table anew. The batch tests at the end run a StoredValueReader on the table's own connection.
class tst_Storing : public QObject {
    Q_OBJECT

private slots:
    void insertedRecordCanBeEditedAgain();
    void leavingAnEditedRecordStoresIt_data();
    void leavingAnEditedRecordStoresIt();
    void updateLeavesOtherColumnsAlone();
    void rowDeletedByAnotherUser_data();
    void rowDeletedByAnotherUser();
    void rowAlreadyHoldingTheNewValueIsFound();
    void tableWithoutPrimaryKey_data();
    void tableWithoutPrimaryKey();
    void newRowIsFoundAgainWithoutKnownKey_data();
    void newRowIsFoundAgainWithoutKnownKey();
    void deleteThatFindsNoRow_data();
    void deleteThatFindsNoRow();
    void refreshKeepsCurrentRecord_data();
    void refreshKeepsCurrentRecord();
    void failedRefreshKeepsRows_data();
    void failedRefreshKeepsRows();
    void newRecordShowsWhatServerStored_data();
    void newRecordShowsWhatServerStored();
    void binaryContentIsExact_data();
    void binaryContentIsExact();
    void emptyContentIsStoredAsNull_data();
    void emptyContentIsStoredAsNull();
    void valuesAroundPacketLimit_data();
    void valuesAroundPacketLimit();
    void strictModeRefusesTooLongText_data();
    void strictModeRefusesTooLongText();
    void hostileTextIsStoredVerbatim_data();
    void hostileTextIsStoredVerbatim();
    void unshownLargeObjectsStayOnServer_data();
    void unshownLargeObjectsStayOnServer();
    void batchReadsValuesWholeInPieces_data();
    void batchReadsValuesWholeInPieces();
    void batchReadsOneVersionOfAValue();
};

namespace {

// Compared in full with the error raised, so the wording has to follow the program's. It says that
// the record could not be saved because it is not on the server, and that another user may have
// deleted or changed it.
const QString rowNotFound = QStringLiteral("No se ha podido guardar el registro: no se encuentra en el servidor "
                                           "(otro usuario puede haberlo borrado o cambiado).");
// The counterpart for deletions. It is expected only on a table without a primary key; by key, a
// missing row is no error.
const QString rowToDeleteNotFound = QStringLiteral("No se ha podido borrar el registro: no se encuentra en el "
                                                   "servidor (otro usuario puede haberlo borrado o cambiado).");

// The argument may end with an index clause as well as columns. The result ends after the
// character set, so a caller can append table options, as newRecordShowsWhatServerStored does with
// AUTO_INCREMENT.
QByteArray tableWith(const QByteArray& columns)
{
    return "CREATE TABLE documentos (" + columns + ") CHARACTER SET utf8mb4";
}

struct Fixture : TableFixture {
    using TableFixture::TableFixture;

    // Follows the table's current record, so a test that is about to move, refresh or delete has
    // to keep the value first.
    QByteArray codigo() const { return table.tTablacodigo.asString().toUtf8(); }
    // A failed look-up shows in the comparison instead of ending the whole run.
    QByteArray serverValue(const QByteArray& expression, const QByteArray& codigo)
    {
        try {
            // An empty codigo is written as NULL. The statement stays valid, and since codigo =
            // NULL is true for no row, it finds nothing.
            return database.scalar("SELECT " + expression + " FROM documentos WHERE codigo = " +
                                   (codigo.isEmpty() ? QByteArray("NULL") : codigo));
        } catch (const std::exception& error) {
            return QByteArray("no value: ") + error.what();
        }
    }

};

// The table as a program started afterwards would show it.
using FreshView = OpenTable;

// Leaves the table on the record found, or wherever the last next() led when there is none. It
// walks with first() and next(), which store a pending edit, so a test should have finished its
// own edit before calling it. An empty table gives false.
bool moveTo(DocumentTable& table, const QByteArray& codigo)
{
    table.first();
    for (int i = 0; i < table.rowCount(); ++i, table.next())
        if (table.tTablacodigo.asString().toUtf8() == codigo)
            return true;
    return false;
}

// The same size and seed give the same bytes on each run, so a failure can be repeated.
// bounded(256) yields 0 to 255, which covers each byte value, NUL included.
QByteArray pseudoRandomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// Lower-case hexadecimal, the form in which the server's SHA2(..., 256) answers, so the two can be
// compared as they are.
QByteArray sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Puts the record in Insert state, or in Edit state on an existing row, as
// `via` says; returns that row's codigo when editing.
QByteArray startRecord(Fixture& fixture, const QString& via)
{
    // Anything but "insert" means editing the current row: some tests pass "update", others
    // "edit". The empty result for an insert tells the caller that there is no key yet.
    if (via == QLatin1String("insert")) {
        fixture.table.insert();
        return QByteArray();
    }
    fixture.table.edit();
    return fixture.codigo();
}

}

void tst_Storing::insertedRecordCanBeEditedAgain()
{
    Fixture fixture(2);
    DocumentTable& table = fixture.table;
    table.insert();
    table.tTablaficherodescripcion.setAsString(QStringLiteral("nuevo"));
    QCOMPARE(errorOf([&] { table.post(); }), QString());
    const QByteArray codigo = fixture.codigo();
    // The new row has the highest generated key, so this shows that the record took over its key
    // from the server as soon as it was stored.
    QCOMPARE(codigo, fixture.database.scalar("SELECT MAX(codigo) FROM documentos"));

    // The update finds the row only by the key the server generated.
    table.edit();
    table.tTablaficherodescripcion.setAsString(QStringLiteral("renombrado"));
    table.tTablaobservacion.setAsString(QStringLiteral("revisado"));
    QCOMPARE(errorOf([&] { table.post(); }), QString());
    QCOMPARE(table.state(), RecordState::Browse);
    // A third round on the same record: it must still be found after an update, not just straight
    // after the insert.
    table.edit();
    table.tTablaficherorutafisica.setAsString(QStringLiteral("/docs/r.pdf"));
    QCOMPARE(errorOf([&] { table.post(); }), QString());

    // Two rows to begin with and one added. A later post that inserted again instead of updating
    // would make it four.
    QCOMPARE(fixture.database.rowCount(), 3);
    QCOMPARE(fixture.serverValue("ficherodescripcion", codigo), QByteArray("renombrado"));
    QCOMPARE(fixture.serverValue("observacion", codigo), QByteArray("revisado"));
    QCOMPARE(fixture.serverValue("ficherorutafisica", codigo), QByteArray("/docs/r.pdf"));
}

void tst_Storing::leavingAnEditedRecordStoresIt_data()
{
    // The starting rows leave each movement somewhere to go: prior starts on the second row, first
    // on the third, next and last on the first.
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QString>("operations");
    QTest::newRow("next") << 0 << "next";
    QTest::newRow("prior") << 1 << "prior";
    QTest::newRow("first") << 2 << "first";
    QTest::newRow("last") << 0 << "last";
    // insert has to store the pending edit before it opens a new record. cancel then drops only
    // that new record, so the test still ends in Browse state with three rows.
    QTest::newRow("insert") << 1 << "insert cancel";
    // The re-read must already see the edit, or the user's typing is lost.
    QTest::newRow("refresh") << 1 << "refresh";
}

void tst_Storing::leavingAnEditedRecordStoresIt()
{
    QFETCH(int, startRow);
    QFETCH(QString, operations);
    Fixture fixture(3);
    DocumentTable& table = fixture.table;
    for (int i = 0; i < startRow; ++i)
        table.next();
    // Taken before the operation, which may leave another record current.
    const QByteArray codigo = fixture.codigo();
    table.edit();
    table.tTablaficherodescripcion.setAsString(QStringLiteral("guardado"));
    table.tTablaobservacion.setAsString(QStringLiteral("nota nueva"));

    TableOperations::run(table, operations);

    QCOMPARE(table.state(), RecordState::Browse);
    QCOMPARE(fixture.serverValue("ficherodescripcion", codigo), QByteArray("guardado"));
    QCOMPARE(fixture.serverValue("observacion", codigo), QByteArray("nota nueva"));
    QCOMPARE(fixture.database.rowCount(), 3);
    // The server has the edit by now; going back to the row shows that the table's own copy of it
    // has the edit too.
    QVERIFY(moveTo(table, codigo));
    QCOMPARE(table.tTablaficherodescripcion.asString(), QStringLiteral("guardado"));
    QCOMPARE(table.tTablaobservacion.asString(), QStringLiteral("nota nueva"));
}

void tst_Storing::updateLeavesOtherColumnsAlone()
{
    // The content and date have known old values, so an update that wrote back everything it had
    // read would be seen to restore 'viejo' and the year 2020 over the other user's values.
    Fixture fixture(2, TestDatabase::standardTable,
                    {"UPDATE documentos SET ficherocontenido = 'viejo', fechaalta = '2020-01-01 00:00:00'"});
    DocumentTable& table = fixture.table;
    const QByteArray codigo = fixture.codigo();
    // The row was read before the other user's UPDATE below, so the table still holds the old
    // values of the other columns when it posts.
    table.edit();
    table.tTablaficherodescripcion.setAsString(QStringLiteral("mío"));
    // Another user changes every other column of the same row meanwhile.
    fixture.database.exec("UPDATE documentos SET observacion = 'del otro', ficherorutafisica = '/otro', "
                          "ficherocontenido = 'contenido del otro', fechaalta = '2021-06-07 08:09:10' "
                          "WHERE codigo = " + codigo);
    QCOMPARE(errorOf([&] { table.post(); }), QString());

    QCOMPARE(fixture.serverValue("ficherodescripcion", codigo), QByteArray("mío"));
    QCOMPARE(fixture.serverValue("observacion", codigo), QByteArray("del otro"));
    QCOMPARE(fixture.serverValue("ficherorutafisica", codigo), QByteArray("/otro"));
    QCOMPARE(fixture.serverValue("ficherocontenido", codigo), QByteArray("contenido del otro"));
    QCOMPARE(fixture.serverValue("fechaalta", codigo), QByteArray("2021-06-07 08:09:10"));
    QCOMPARE(fixture.database.scalar("SELECT ficherodescripcion FROM documentos WHERE codigo <> " + codigo),
             QByteArray("fila 2"));
}

void tst_Storing::rowDeletedByAnotherUser_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("fails");
    // Nothing changed means nothing sent, so the missing row goes unnoticed.
    QTest::newRow("unchanged, post") << "none" << "post" << false;
    // Typing the value the field already holds leaves nothing to send, just as if nothing had been
    // typed.
    QTest::newRow("same value typed, post") << "same" << "post" << false;
    QTest::newRow("unchanged, next") << "none" << "next" << false;
    QTest::newRow("new value, post") << "new" << "post" << true;
    QTest::newRow("new value, next") << "new" << "next" << true;
    QTest::newRow("new value, refresh") << "new" << "refresh" << true;
}

void tst_Storing::rowDeletedByAnotherUser()
{
    QFETCH(QString, change);
    QFETCH(QString, operation);
    QFETCH(bool, fails);
    Fixture fixture(3);
    DocumentTable& table = fixture.table;
    table.edit();
    if (change == QLatin1String("same"))
        table.tTablaficherodescripcion.setAsString(QStringLiteral("fila 1"));
    else if (change == QLatin1String("new"))
        table.tTablaficherodescripcion.setAsString(QStringLiteral("cambiado"));
    // Deleted after the typing and before the operation, so only the store itself can discover
    // that the row is gone.
    fixture.database.exec("DELETE FROM documentos WHERE codigo = " + fixture.codigo());

    const QString error = errorOf([&] { TableOperations::run(table, operation); });

    if (!fails) {
        QCOMPARE(error, QString());
        QCOMPARE(table.state(), RecordState::Browse);
        QCOMPARE(fixture.database.rowCount(), 2);
        return;
    }
    // A failed store leaves everything as the user typed it. The record stays in Edit state and
    // current, even when the operation was next or refresh, and the table still shows three rows
    // while the server has two.
    QCOMPARE(error, rowNotFound);
    QCOMPARE(table.state(), RecordState::Edit);
    QCOMPARE(table.currentRow(), 0);
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(table.tTablaficherodescripcion.asString(), QStringLiteral("cambiado"));
    QVERIFY(table.isModified());

    // cancel brings back the values read, 'fila 1', without needing the row on the server. The
    // counts after it show that the failed update did not put the row back under its new name.
    table.cancel();
    QCOMPARE(table.state(), RecordState::Browse);
    QCOMPARE(table.tTablaficherodescripcion.asString(), QStringLiteral("fila 1"));
    QCOMPARE(fixture.database.rowCount(), 2);
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM documentos WHERE ficherodescripcion = 'cambiado'"),
             QByteArray("0"));
}

void tst_Storing::rowAlreadyHoldingTheNewValueIsFound()
{
    Fixture fixture(1, TestDatabase::standardTable, {"UPDATE documentos SET ficherodescripcion = 'a'"});
    DocumentTable& table = fixture.table;
    table.edit();
    table.tTablaficherodescripcion.setAsString(QStringLiteral("b"));
    // The server matches the row but changes nothing in it.
    fixture.database.exec("UPDATE documentos SET ficherodescripcion = 'b'");
    // When a row already holds the new value, the server by default reports zero rows affected,
    // the same number as for a missing row. Taking that zero at face value would end in
    // rowNotFound here.
    QCOMPARE(errorOf([&] { table.post(); }), QString());
    QCOMPARE(table.state(), RecordState::Browse);
    QCOMPARE(table.tTablaficherodescripcion.asString(), QStringLiteral("b"));
    QCOMPARE(fixture.database.scalar("SELECT ficherodescripcion FROM documentos"), QByteArray("b"));
}

void tst_Storing::tableWithoutPrimaryKey_data()
{
    // changedRows is a query that counts the rows carrying the change, and untouchedIdentical is
    // how many of the two identical rows must remain as they were: one after a delete or an edit,
    // two when a new row is added.
    QTest::addColumn<std::function<void(DocumentTable&)>>("operation");
    QTest::addColumn<int>("serverRows");
    QTest::addColumn<QByteArray>("changedRows");
    QTest::addColumn<QByteArray>("untouchedIdentical");
    using Op = std::function<void(DocumentTable&)>;
    // A delete leaves no changed row to count, so its query is a constant 0.
    QTest::newRow("delete") << Op([](DocumentTable& t) { t.deleteRecord(); }) << 2 << QByteArray("SELECT 0")
                            << QByteArray("1");
    QTest::newRow("edit remark") << Op([](DocumentTable& t) {
        t.edit();
        t.tTablaobservacion.setAsString(QStringLiteral("cambiada"));
        t.post();
    }) << 3 << QByteArray("SELECT COUNT(*) FROM documentos WHERE observacion = 'cambiada'") << QByteArray("1");
    // The edited column is the large one, so the row has to be found although the value being
    // replaced is the file itself.
    QTest::newRow("edit content") << Op([](DocumentTable& t) {
        t.edit();
        t.tTablaficherocontenido.setAsBytes("otro");
        t.post();
    }) << 3 << QByteArray("SELECT COUNT(*) FROM documentos WHERE ficherocontenido = 'otro'") << QByteArray("1");
    QTest::newRow("edit name") << Op([](DocumentTable& t) {
        t.edit();
        t.tTablaficherodescripcion.setAsString(QStringLiteral("renombrado"));
        t.post();
    }) << 3 << QByteArray("SELECT COUNT(*) FROM documentos WHERE ficherodescripcion = 'renombrado'")
       << QByteArray("1");
    // With no key to read it back by, the new row is found again by the values sent, NULLs included.
    QTest::newRow("new record edited again") << Op([](DocumentTable& t) {
        // The table gives fechaalta no default, so the date that the query below asks for can only
        // come from this hook.
        t.setAfterInsert(stampCreationDate);
        t.insert();
        t.tTablaficherodescripcion.setAsString(QStringLiteral("nueva"));
        t.post();
        t.edit();
        t.tTablaobservacion.setAsString(QStringLiteral("después"));
        t.post();
    }) << 4 << QByteArray("SELECT COUNT(*) FROM documentos WHERE ficherodescripcion = 'nueva' AND "
                          "observacion = 'después' AND fechaalta IS NOT NULL")
       << QByteArray("2");
}

void tst_Storing::tableWithoutPrimaryKey()
{
    QFETCH(std::function<void(DocumentTable&)>, operation);
    QFETCH(int, serverRows);
    QFETCH(QByteArray, changedRows);
    QFETCH(QByteArray, untouchedIdentical);
    // Two identical rows, NULL in one column, then a third that differs.
    const QByteArray identical = "(7, 'igual', NULL, 'bytes', '2024-05-06 07:08:09', 'nota')";
    Fixture fixture(0,
                    tableWith("codigo BIGINT, ficherodescripcion VARCHAR(255), ficherorutafisica VARCHAR(255), "
                              "ficherocontenido LONGBLOB, fechaalta DATETIME, observacion TEXT"),
                    {"INSERT INTO documentos VALUES " + identical + ", " + identical +
                     ", (8, 'otra', NULL, 'bytes', '2024-05-06 07:08:09', 'nota')"});
    DocumentTable& table = fixture.table;
    QCOMPARE(table.tTablaficherodescripcion.asString(), QStringLiteral("igual"));

    QCOMPARE(errorOf([&] { operation(table); }), QString());

    QCOMPARE(fixture.database.rowCount(), serverRows);
    QCOMPARE(table.rowCount(), serverRows);
    // No condition can tell the two identical rows apart, so a delete or an edit not held to one
    // row would leave 0 here instead of 1. Their ficherorutafisica is NULL, and a plain = is never
    // true for NULL, so a match by value that compared it that way would find neither.
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM documentos WHERE codigo = 7 AND ficherodescripcion = "
                                     "'igual' AND ficherocontenido = 'bytes' AND observacion = 'nota'"),
             untouchedIdentical);
    // Only the delete leaves two rows on the server, and its query answers 0. The other operations
    // must have changed or added exactly one row.
    QCOMPARE(fixture.database.scalar(changedRows), QByteArray(serverRows == 2 ? "0" : "1"));
    // The third row differs in codigo and name alone, so it shows whether a change reached beyond
    // the rows that match in full.
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM documentos WHERE codigo = 8 AND ficherodescripcion = "
                                     "'otra' AND ficherocontenido = 'bytes' AND observacion = 'nota'"),
             QByteArray("1"));
}

void tst_Storing::newRowIsFoundAgainWithoutKnownKey_data()
{
    QTest::addColumn<QByteArray>("codigo");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("index");
    // The server generates codigo, but the column is not a primary key, so the table's key does
    // not say how to find the row.
    QTest::newRow("AUTO_INCREMENT under a plain index")
        << QByteArray("codigo BIGINT NOT NULL AUTO_INCREMENT") << QByteArray("VARCHAR(255)")
        << QByteArray(", KEY (codigo)");
    // A row stored without a codigo gets 7, like any other such row, so the value does not single
    // it out.
    QTest::newRow("no key, columns with defaults")
        << QByteArray("codigo BIGINT DEFAULT 7") << QByteArray("VARCHAR(255) DEFAULT '/por/defecto'") << QByteArray();
    // There is a primary key, but an expression fills it. The id that a client gets back after an
    // insert covers AUTO_INCREMENT columns only, so the new key has to be learned another way.
    QTest::newRow("primary key filled by a default")
        << QByteArray("codigo BIGINT NOT NULL DEFAULT (UUID_SHORT()) PRIMARY KEY") << QByteArray("VARCHAR(255)")
        << QByteArray();
}

void tst_Storing::newRowIsFoundAgainWithoutKnownKey()
{
    QFETCH(QByteArray, codigo);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, index);
    Fixture fixture(2, tableWith(codigo + ", ficherodescripcion VARCHAR(255), ficherorutafisica " + path +
                                 ", ficherocontenido LONGBLOB, fechaalta DATETIME, "
                                 "observacion TEXT DEFAULT 'por defecto'" + index));
    DocumentTable& table = fixture.table;
    table.insert();
    table.tTablaficherodescripcion.setAsString(QStringLiteral("nueva"));
    table.tTablaficherocontenido.setAsBytes("contenido");
    QCOMPARE(errorOf([&] { table.post(); }), QString());

    // The record shows the row as stored: the key and the server's defaults.
    QCOMPARE(fixture.database.rowCount(), 3);
    // The name 'nueva' belongs to the new row alone, so the server can be asked for its key
    // without relying on the one the table shows.
    QCOMPARE(fixture.codigo(), fixture.database.scalar("SELECT codigo FROM documentos WHERE ficherodescripcion = 'nueva'"));
    QCOMPARE(table.tTablaobservacion.asString(), QStringLiteral("por defecto"));
    // Two of the three tables give the path no default, so it is NULL there. IFNULL turns that
    // into the empty value that a null field yields.
    QCOMPARE(table.tTablaficherorutafisica.asBytes(),
             fixture.database.scalar("SELECT IFNULL(ficherorutafisica, '') FROM documentos WHERE ficherodescripcion = 'nueva'"));
    QCOMPARE(table.tTablaficherocontenido.asBytes(), QByteArray("contenido"));

    // The record now has to be found by what was read back after the insert, defaults included,
    // and not by what was typed.
    table.edit();
    table.tTablaobservacion.setAsString(QStringLiteral("editada"));
    QCOMPARE(errorOf([&] { table.post(); }), QString());
    QCOMPARE(fixture.database.scalar("SELECT CONCAT_WS('|', ficherodescripcion, observacion, ficherocontenido) "
                                     "FROM documentos WHERE ficherodescripcion = 'nueva'"),
             QByteArray("nueva|editada|contenido"));

    // The delete follows an edit, so without a usable key the row is found only if the table
    // remembers the remark as 'editada'. The old 'por defecto' would match nothing.
    QCOMPARE(errorOf([&] { table.deleteRecord(); }), QString());
    QCOMPARE(fixture.database.rowCount(), 2);
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM documentos WHERE ficherodescripcion = 'nueva'"),
             QByteArray("0"));
}

void tst_Storing::deleteThatFindsNoRow_data()
{
    QTest::addColumn<bool>("primaryKey");
    QTest::addColumn<QByteArray>("meanwhile");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("serverRows");
    const QByteArray deleted = "DELETE FROM documentos WHERE ficherodescripcion = 'fila 1'";
    const QByteArray changed = "UPDATE documentos SET ficherorutafisica = '/del/otro' WHERE ficherodescripcion = 'fila 1'";
    // By key, a row already gone is what the user asked for; without a key,
    // no match may also mean a row changed by someone else, which stays.
    QTest::newRow("primary key, deleted meanwhile") << true << deleted << QString() << 1;
    // The key still matches although the path has changed, so the delete goes through and takes
    // the other user's change with it.
    QTest::newRow("primary key, changed meanwhile") << true << changed << QString() << 1;
    QTest::newRow("no key, deleted meanwhile") << false << deleted << rowToDeleteNotFound << 1;
    // The changed row no longer matches the values read, so both rows stay on the server.
    QTest::newRow("no key, changed meanwhile") << false << changed << rowToDeleteNotFound << 2;
}

void tst_Storing::deleteThatFindsNoRow()
{
    QFETCH(bool, primaryKey);
    QFETCH(QByteArray, meanwhile);
    QFETCH(QString, error);
    Fixture fixture(2, primaryKey ? TestDatabase::standardTable
                                  : tableWith("codigo BIGINT, ficherodescripcion VARCHAR(255), "
                                              "ficherorutafisica VARCHAR(255), ficherocontenido LONGBLOB, "
                                              "fechaalta DATETIME, observacion TEXT"));
    DocumentTable& table = fixture.table;
    fixture.database.exec(meanwhile);

    QCOMPARE(errorOf([&] { table.deleteRecord(); }), error);

    QTEST(fixture.database.rowCount(), "serverRows");
    QCOMPARE(table.state(), RecordState::Browse);
    // The table follows the outcome of its own command, not the server's count. With no key and
    // the row deleted meanwhile, the server is down to one row, but the failed delete leaves both
    // on show and 'fila 1' current.
    QCOMPARE(table.rowCount(), error.isEmpty() ? 1 : 2);
    QCOMPARE(table.tTablaficherodescripcion.asString(), error.isEmpty() ? QStringLiteral("fila 2")
                                                                        : QStringLiteral("fila 1"));
}

void tst_Storing::refreshKeepsCurrentRecord_data()
{
    // The test starts on codigo 20, the second of 10, 20 and 30. currentCodigo, currentRow and
    // rows say where it must be after the refresh.
    QTest::addColumn<QByteArrayList>("changes");
    QTest::addColumn<QByteArray>("currentCodigo");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<int>("rows");
    QTest::newRow("nothing changed") << QByteArrayList{} << QByteArray("20") << 1 << 3;
    // The order becomes 5, 10, 15, 20, 30, so the same record is now at index 3.
    QTest::newRow("rows inserted before it")
        << QByteArrayList{"INSERT INTO documentos (codigo, ficherodescripcion) VALUES (5, 'cinco'), (15, 'quince')"}
        << QByteArray("20") << 3 << 5;
    QTest::newRow("another row changed")
        << QByteArrayList{"UPDATE documentos SET ficherodescripcion = 'otro' WHERE codigo = 10"} << QByteArray("20")
        << 1 << 3;
    QTest::newRow("row before it deleted") << QByteArrayList{"DELETE FROM documentos WHERE codigo = 10"}
                                           << QByteArray("20") << 0 << 2;
    // A change in another column must not keep the record from being found again.
    QTest::newRow("its remark changed")
        << QByteArrayList{"UPDATE documentos SET observacion = 'nueva' WHERE codigo = 20"} << QByteArray("20") << 1
        << 3;
    // Once the record is gone, the first row becomes current, not its old neighbour 30.
    QTest::newRow("it was deleted") << QByteArrayList{"DELETE FROM documentos WHERE codigo = 20"} << QByteArray("10")
                                    << 0 << 2;
    // Here the first row is one the table had not seen before: 5 comes ahead of 10.
    QTest::newRow("it was deleted, rows inserted before")
        << QByteArrayList{"DELETE FROM documentos WHERE codigo = 20",
                          "INSERT INTO documentos (codigo, ficherodescripcion) VALUES (5, 'cinco')"}
        << QByteArray("5") << 0 << 3;
}

void tst_Storing::refreshKeepsCurrentRecord()
{
    QFETCH(QByteArrayList, changes);
    QFETCH(QByteArray, currentCodigo);
    QFETCH(int, currentRow);
    QFETCH(int, rows);
    Fixture fixture(0, TestDatabase::standardTable,
                    {"INSERT INTO documentos (codigo, ficherodescripcion, fechaalta) VALUES "
                     "(10, 'diez', '2024-01-10 10:00:00'), (20, 'veinte', '2024-01-20 20:00:00'), "
                     "(30, 'treinta', NULL)"});
    DocumentTable& table = fixture.table;
    table.next();
    for (const QByteArray& sql : changes)
        fixture.database.exec(sql);

    table.refresh();

    QCOMPARE(table.rowCount(), rows);
    QCOMPARE(table.currentRow(), currentRow);
    QCOMPARE(fixture.codigo(), currentCodigo);
    // Being on the right row is not enough, its values must be the new ones as well. A NULL remark
    // reads as empty text, hence the IFNULL.
    QCOMPARE(table.tTablaobservacion.asString().toUtf8(),
             fixture.serverValue("IFNULL(observacion, '')", currentCodigo));
}

void tst_Storing::failedRefreshKeepsRows_data()
{
    // breaking makes the next read fail and repairing undoes it. Only the start of the error is
    // compared, because what follows the prefix is the server's own wording.
    QTest::addColumn<QByteArray>("breaking");
    QTest::addColumn<QByteArray>("repairing");
    QTest::addColumn<QString>("errorStart");
    QTest::newRow("table renamed away") << QByteArray("RENAME TABLE documentos TO apartados")
                                        << QByteArray("RENAME TABLE apartados TO documentos") << "SQL Error: ";
    // Found only once rows are already streaming, which must not leave the
    // connection stuck in the middle of a result.
    QTest::newRow("column dropped") << QByteArray("ALTER TABLE documentos DROP COLUMN observacion")
                                    << QByteArray("ALTER TABLE documentos ADD COLUMN observacion TEXT")
                                    << "Field 'observacion' not found";
}

void tst_Storing::failedRefreshKeepsRows()
{
    QFETCH(QByteArray, breaking);
    QFETCH(QByteArray, repairing);
    QFETCH(QString, errorStart);
    Fixture fixture(3);
    DocumentTable& table = fixture.table;
    table.next();
    const QByteArray codigo = fixture.codigo();
    // A refresh that got through would show one row fewer and move.
    fixture.database.exec("DELETE FROM documentos WHERE codigo = " + codigo);
    fixture.database.exec(breaking);

    const QString error = errorOf([&] { table.refresh(); });
    QVERIFY2(error.startsWith(errorStart), qPrintable(error));
    QCOMPARE(table.state(), RecordState::Browse);
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(table.currentRow(), 1);
    // This row no longer exists on the server, so seeing it proves that the table still shows the
    // rows of the earlier read and not part of a new one.
    QCOMPARE(fixture.codigo(), codigo);
    QCOMPARE(table.tTablaficherodescripcion.asString(), QStringLiteral("fila 2"));
    QCOMPARE(table.tTablaobservacion.asString(), QStringLiteral("nota 2"));

    fixture.database.exec(repairing);
    // The same table and connection are used again, so this would fail had the error left an
    // unread result behind. The second row is gone by now, hence two rows and the first one
    // current.
    QCOMPARE(errorOf([&] { table.refresh(); }), QString());
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(table.currentRow(), 0);
    table.edit();
    table.tTablaficherodescripcion.setAsString(QStringLiteral("tras el fallo"));
    QCOMPARE(errorOf([&] { table.post(); }), QString());
    QCOMPARE(fixture.serverValue("ficherodescripcion", fixture.codigo()), QByteArray("tras el fallo"));
}

void tst_Storing::newRecordShowsWhatServerStored_data()
{
    // fechaalta is the column's definition, whose precision decides how much of a time is stored.
    // stamped says whether the program sets the date or leaves it to the server's default.
    QTest::addColumn<QByteArray>("fechaalta");
    QTest::addColumn<bool>("stamped");
    QTest::newRow("stamped, seconds") << QByteArray("DATETIME(0) DEFAULT CURRENT_TIMESTAMP") << true;
    QTest::newRow("server default, seconds") << QByteArray("DATETIME(0) DEFAULT CURRENT_TIMESTAMP") << false;
    QTest::newRow("stamped, milliseconds") << QByteArray("DATETIME(3) DEFAULT CURRENT_TIMESTAMP(3)") << true;
    QTest::newRow("server default, microseconds") << QByteArray("DATETIME(6) DEFAULT CURRENT_TIMESTAMP(6)") << false;
}

void tst_Storing::newRecordShowsWhatServerStored()
{
    QFETCH(QByteArray, fechaalta);
    QFETCH(bool, stamped);
    // The key the server gives the new row: on a single server 43, after the
    // two rows already there; a Galera cluster steps by its number of nodes.
    Fixture fixture(2,
                    tableWith("codigo BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                              "ficherodescripcion VARCHAR(255) DEFAULT 'sin nombre', "
                              "ficherorutafisica VARCHAR(255) DEFAULT 'ninguna', ficherocontenido LONGBLOB, "
                              "fechaalta " + fechaalta + ", observacion TEXT DEFAULT 'sin notas'") +
                        " AUTO_INCREMENT = 41");
    DocumentTable& table = fixture.table;
    if (stamped)
        table.setAfterInsert(stampCreationDate);
    table.insert();
    table.tTablaficherodescripcion.setAsString(QStringLiteral("nuevo"));
    table.tTablaficherocontenido.setAsBytes("abc");
    QCOMPARE(errorOf([&] { table.post(); }), QString());

    const QByteArray codigo = fixture.database.scalar("SELECT codigo FROM documentos WHERE ficherodescripcion = 'nuevo'");
    // The rows already there take keys from 41 upwards, 42 at the least for the second, so
    // whatever the step, the new key is greater.
    QVERIFY(codigo.toLongLong() > 42);
    QCOMPARE(table.tTablacodigo.asString(), QString::fromUtf8(codigo));
    QCOMPARE(table.tTablaficherodescripcion.asString(), QStringLiteral("nuevo"));
    // Nothing was typed into the path or the remark. Their defaults apply only if the insert
    // leaves these columns out, since an explicit NULL would be stored as NULL.
    QCOMPARE(table.tTablaficherorutafisica.asString(), QStringLiteral("ninguna"));
    QCOMPARE(table.tTablaobservacion.asString(), QStringLiteral("sin notas"));
    QCOMPARE(table.tTablaficherocontenido.asBytes(), QByteArray("abc"));
    QVERIFY(!table.tTablafechaalta.isNull());
    const QByteArray serverDate = fixture.serverValue("fechaalta", codigo);
    // Both sides are QDateTime values, which hold milliseconds, so any finer digits of a
    // DATETIME(6) are not compared here.
    QCOMPARE(table.tTablafechaalta.asDateTime(), Field::parseServerDateTime(serverDate));
    if (fechaalta.startsWith("DATETIME(0)"))
        QCOMPARE(table.tTablafechaalta.asDateTime().time().msec(), 0);

    // Exactly what a later read shows, so a refresh finds the record again by these values.
    {
        FreshView fresh(fixture.database.settings());
        QVERIFY(moveTo(fresh.table, codigo));
        for (int i = 0; i < 6; ++i)
            QCOMPARE(table.fields()[size_t(i)]->asBytes(), fresh.table.fields()[size_t(i)]->asBytes());
    }
    table.refresh();
    // The new row is the last of three, index 2. Had the refresh not found it, the first row would
    // be current.
    QCOMPARE(table.currentRow(), 2);
    QCOMPARE(table.tTablacodigo.asString(), QString::fromUtf8(codigo));
}

void tst_Storing::binaryContentIsExact_data()
{
    QTest::addColumn<QString>("via");
    QTest::addColumn<QByteArray>("content");
    // The 256 values are stored once upwards and once downwards, 512 bytes in all.
    QByteArray everyByte(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        everyByte[i] = char(i);
    QByteArray everyByteDescending = everyByte;
    std::reverse(everyByteDescending.begin(), everyByteDescending.end());
    // A length is given with the literal that contains NULs, because without it QByteArray would
    // stop at the first one; its eight bytes include the NUL at the end. The seven contents are
    // each stored by insert and by update, which makes 14 rows.
    const struct {
        const char* name;
        QByteArray content;
    } contents[] = {
        {"every byte value", everyByte + everyByteDescending},
        {"only a NUL", QByteArray(1, '\0')},
        {"NULs inside and at the ends", QByteArray("\0a\0\0b'\\\0", 8)},
        // Either side of the size from which values are streamed.
        {"64 KiB", pseudoRandomBytes(64 * 1024, 1)},
        {"64 KiB + 1", pseudoRandomBytes(64 * 1024 + 1, 2)},
        {"2 MiB exactly", pseudoRandomBytes(2 * 1024 * 1024, 3)},
        {"3 MiB + 7", pseudoRandomBytes(3 * 1024 * 1024 + 7, 4)},
    };
    for (const char* via : {"insert", "update"})
        for (const auto& c : contents)
            QTest::addRow("%s, %s", c.name, via) << QString::fromLatin1(via) << c.content;
}

void tst_Storing::binaryContentIsExact()
{
    QFETCH(QString, via);
    QFETCH(QByteArray, content);
    // The earlier row has content of its own, so an update has to replace it whole: a single NUL
    // must not leave the rest of 'previo' behind it.
    Fixture fixture(0, TestDatabase::standardTable,
                    {"INSERT INTO documentos (ficherodescripcion, ficherocontenido) VALUES ('previo', 'previo')"});
    DocumentTable& table = fixture.table;
    startRecord(fixture, via);
    table.tTablaficherocontenido.setAsBytes(content);
    QCOMPARE(errorOf([&] { table.post(); }), QString());
    const QByteArray codigo = fixture.codigo();
    QCOMPARE(table.tTablaficherocontenido.asBytes(), content);

    // A wrong length points to content cut short or added to; a wrong hash with the right length
    // points to altered bytes.
    QCOMPARE(fixture.serverValue("LENGTH(ficherocontenido)", codigo), QByteArray::number(content.size()));
    QCOMPARE(fixture.serverValue("SHA2(ficherocontenido, 256)", codigo), sha256Hex(content));
    FreshView fresh(fixture.database.settings());
    QVERIFY(moveTo(fresh.table, codigo));
    QVERIFY(fresh.table.tTablaficherocontenido.asBytes() == content);
    // An insert types nothing but the content, so the name is left unset and reads as empty. An
    // update must leave the name it finds.
    QCOMPARE(fresh.table.tTablaficherodescripcion.asString(),
             via == QLatin1String("insert") ? QString() : QStringLiteral("previo"));
}

void tst_Storing::emptyContentIsStoredAsNull_data()
{
    QTest::addColumn<QString>("via");
    QTest::newRow("insert") << "insert";
    QTest::newRow("update") << "update";
}

void tst_Storing::emptyContentIsStoredAsNull()
{
    QFETCH(QString, via);
    Fixture fixture(0, TestDatabase::standardTable,
                    {"INSERT INTO documentos (ficherodescripcion, ficherocontenido) VALUES ('previo', 'algo')"});
    DocumentTable& table = fixture.table;
    if (via == QLatin1String("insert")) {
        table.insert();
        table.tTablaficherodescripcion.setAsString(QStringLiteral("vacío"));
    } else {
        table.edit();
    }
    // QByteArray("") is empty but not null, so it is the table that has to turn it into NULL. Text
    // is treated differently: hostileTextIsStoredVerbatim expects an empty path to stay not null.
    table.tTablaficherocontenido.setAsBytes(QByteArray(""));
    QCOMPARE(errorOf([&] { table.post(); }), QString());
    // The record must show NULL straight after the post, as the server does.
    QVERIFY(table.tTablaficherocontenido.isNull());
    QCOMPARE(fixture.serverValue("ficherocontenido IS NULL", fixture.codigo()), QByteArray("1"));
}

void tst_Storing::valuesAroundPacketLimit_data()
{
    QTest::addColumn<QString>("via");
    // Bytes added to the server's own limit. A value of exactly the limit has no room left for the
    // rest of a statement in the same packet, so storing it requires sending it in pieces.
    QTest::addColumn<int>("overLimit");
    for (const char* via : {"insert", "edit"}) {
        QTest::addRow("%s, exactly the limit", via) << QString::fromLatin1(via) << 0;
        QTest::addRow("%s, one byte over", via) << QString::fromLatin1(via) << 1;
    }
}

void tst_Storing::valuesAroundPacketLimit()
{
    QFETCH(QString, via);
    QFETCH(int, overLimit);
    Fixture fixture(0, TestDatabase::standardTable,
                    {"INSERT INTO documentos (ficherodescripcion, ficherocontenido) VALUES ('previo', 'original')"});
    DocumentTable& table = fixture.table;
    // Asked of the server, so the test holds whatever size it is configured with; the value built
    // below takes that much memory.
    const qint64 limit = fixture.database.scalar("SELECT @@max_allowed_packet").toLongLong();
    QVERIFY(limit > 0);
    const QByteArray codigo = startRecord(fixture, via);
    const RecordState state = table.state();
    table.tTablaficherodescripcion.setAsString(QStringLiteral("grande"));
    // A leading NUL would end a C string, and 0xa5 cannot begin a UTF-8 character, so a value
    // treated as text on the way would not arrive with the same length and hash.
    QByteArray big(limit + overLimit, '\xa5');
    big[0] = '\0';
    table.tTablaficherocontenido.setAsBytes(big);

    const QString error = errorOf([&] { table.post(); });

    if (!overLimit) {
        QCOMPARE(error, QString());
        QCOMPARE(table.state(), RecordState::Browse);
        QCOMPARE(fixture.serverValue("LENGTH(ficherocontenido)", fixture.codigo()), QByteArray::number(limit));
        QCOMPARE(fixture.serverValue("SHA2(ficherocontenido, 256)", fixture.codigo()), sha256Hex(big));
        return;
    }
    QVERIFY2(error.startsWith(QLatin1String("SQL Error: ")), qPrintable(error));
    // The message has to give both numbers, the size of the value and the limit it exceeds.
    QVERIFY2(error.contains(QString::number(limit + 1)), qPrintable(error));
    QVERIFY2(error.contains(QString::number(limit)), qPrintable(error));
    // The record is still in Insert or Edit state with everything typed in it, so the user can
    // correct it and post again.
    QCOMPARE(table.state(), state);
    QCOMPARE(table.tTablaficherodescripcion.asString(), QStringLiteral("grande"));
    QCOMPARE(table.tTablaficherocontenido.asBytes().size(), big.size());
    QCOMPARE(fixture.database.rowCount(), 1);
    // Neither a new row nor the new name has reached the server: a refused value must not leave
    // the record's smaller columns stored without it.
    QCOMPARE(fixture.database.scalar("SELECT CONCAT(ficherodescripcion, '/', ficherocontenido) FROM documentos"),
             QByteArray("previo/original"));

    // The connection carries on: the same record, made smaller, is stored.
    table.tTablaficherocontenido.setAsBytes("pequeño");
    QCOMPARE(errorOf([&] { table.post(); }), QString());
    QCOMPARE(table.state(), RecordState::Browse);
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM documentos WHERE ficherodescripcion = 'grande' AND "
                                     "ficherocontenido = 'pequeño'"),
             QByteArray("1"));
    // Only an edit had a key before. The retry must have stored into that same row.
    if (!codigo.isEmpty())
        QCOMPARE(fixture.codigo(), codigo);
}

void tst_Storing::strictModeRefusesTooLongText_data()
{
    QTest::addColumn<QString>("via");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");
    // One character for the server, but four bytes in UTF-8 and two units in a QString. Ten of
    // them fit in VARCHAR(10) although QString::size() says 20, so the program must not refuse
    // text by that size.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x84");
    for (const char* via : {"insert", "edit"}) {
        const QString how = QString::fromLatin1(via);
        QTest::addRow("%s, 20 characters", via) << how << QStringLiteral("abcdefghijklmnopqrst") << false;
        QTest::addRow("%s, 11 characters", via) << how << QStringLiteral("abcdefghijk") << false;
        QTest::addRow("%s, 10 characters", via) << how << QStringLiteral("abcdefghij") << true;
        // Characters count, not bytes: 40 bytes still fit.
        QTest::addRow("%s, 10 four-byte characters", via) << how << emoji.repeated(10) << true;
        QTest::addRow("%s, 11 four-byte characters", via) << how << emoji.repeated(11) << false;
    }
}

void tst_Storing::strictModeRefusesTooLongText()
{
    QFETCH(QString, via);
    QFETCH(QString, text);
    QFETCH(bool, fits);
    Fixture fixture(0,
                    tableWith("codigo BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY, ficherodescripcion VARCHAR(10), "
                              "ficherorutafisica VARCHAR(255), ficherocontenido LONGBLOB, fechaalta DATETIME, "
                              "observacion TEXT"),
                    {"INSERT INTO documentos (ficherodescripcion) VALUES ('previo')"});
    DocumentTable& table = fixture.table;
    // A server configured non-strict would cut the text and report it stored;
    // the test server is strict already, so only the session shows the program asked.
    MysqlResultHandle mode = fixture.connection.selectAll("SELECT @@SESSION.sql_mode");
    QVERIFY(QByteArray(mysql_fetch_row(mode.get())[0]).split(',').contains("STRICT_ALL_TABLES"));
    // With "insert" a second row is under way, with "edit" the row 'previo' is changed; a refusal
    // has to leave the server the same in both cases.
    startRecord(fixture, via);
    const RecordState state = table.state();
    table.tTablaficherodescripcion.setAsString(text);

    const QString error = errorOf([&] { table.post(); });

    if (fits) {
        QCOMPARE(error, QString());
        QCOMPARE(fixture.serverValue("ficherodescripcion", fixture.codigo()), text.toUtf8());
        return;
    }
    QVERIFY2(error.startsWith(QLatin1String("SQL Error: Data too long for column 'ficherodescripcion'")),
             qPrintable(error));
    QCOMPARE(table.state(), state);
    QCOMPARE(table.tTablaficherodescripcion.asString(), text);
    // GROUP_CONCAT lists the names of all rows, so this one value shows both that no row was added
    // and that 'previo' was not replaced by a shortened text.
    QCOMPARE(fixture.database.scalar("SELECT GROUP_CONCAT(ficherodescripcion) FROM documentos"), QByteArray("previo"));

    // The refused record can be corrected in place and posted again without starting over.
    table.tTablaficherodescripcion.setAsString(QStringLiteral("corregido"));
    QCOMPARE(errorOf([&] { table.post(); }), QString());
    QCOMPARE(fixture.serverValue("ficherodescripcion", fixture.codigo()), QByteArray("corregido"));
}

void tst_Storing::hostileTextIsStoredVerbatim_data()
{
    QTest::addColumn<QString>("via");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("remark");
    // In the four-byte path the letter c is written \x63 because a hexadecimal escape takes in all
    // the hex digits that follow, and a plain c after \xA1 would become part of it. The eight sets
    // of texts, each by insert and by edit, give 16 rows.
    const struct {
        const char* label;
        QString name, path, remark;
    } texts[] = {
        {"quotes", QStringLiteral("O'Brien \"el\" `x`"), QStringLiteral("/a/'b'/\"c\""), QStringLiteral("''''")},
        {"backslashes", QStringLiteral("\\'"), QStringLiteral("C:\\docs\\nuevo\\"), QStringLiteral("\\0 \\n \\\\")},
        {"statement injection", QStringLiteral("'; DROP TABLE documentos; --"),
         QStringLiteral("\"); DELETE FROM documentos; #"), QStringLiteral("' OR '1'='1")},
        {"wildcards", QStringLiteral("100% _real_"), QStringLiteral("%"), QStringLiteral("_")},
        {"four-byte UTF-8", QString::fromUtf8("\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E"),
         QString::fromUtf8("/f\xC3\xA1\x63il/\xE6\x96\x87\xE4\xBB\xB6/\xF0\x9F\x93\x84.pdf"),
         QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD")},
        {"control characters", QStringLiteral("a\tb\nc\rd") + QChar(0x1b) + QChar(0x7f),
         QStringLiteral("x") + QChar(0x01) + QStringLiteral("y"),
         QStringLiteral("antes") + QChar(0) + QStringLiteral("después\x1a")},
        {"spaces at the ends", QStringLiteral("  espacios  "), QStringLiteral(" "), QStringLiteral("\n")},
        {"empty text, not null", QString(), QString(), QStringLiteral("no vacío")},
    };
    for (const char* via : {"insert", "edit"})
        for (const auto& t : texts)
            QTest::addRow("%s, %s", t.label, via) << QString::fromLatin1(via) << t.name << t.path << t.remark;
}

void tst_Storing::hostileTextIsStoredVerbatim()
{
    QFETCH(QString, via);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QString, remark);
    Fixture fixture(2);
    DocumentTable& table = fixture.table;
    startRecord(fixture, via);
    table.tTablaficherodescripcion.setAsString(name);
    table.tTablaficherorutafisica.setAsString(path);
    table.tTablaobservacion.setAsString(remark);
    QCOMPARE(errorOf([&] { table.post(); }), QString());
    const QByteArray codigo = fixture.codigo();

    QCOMPARE(fixture.database.rowCount(), via == QLatin1String("insert") ? 3 : 2);
    // HEX compares the stored bytes themselves, so neither a collation that ignores case or
    // trailing spaces nor a conversion on the way back can hide a difference.
    QCOMPARE(fixture.serverValue("HEX(ficherodescripcion)", codigo), name.toUtf8().toHex().toUpper());
    QCOMPARE(fixture.serverValue("HEX(ficherorutafisica)", codigo), path.toUtf8().toHex().toUpper());
    QCOMPARE(fixture.serverValue("HEX(observacion)", codigo), remark.toUtf8().toHex().toUpper());
    FreshView fresh(fixture.database.settings());
    QVERIFY(moveTo(fresh.table, codigo));
    QCOMPARE(fresh.table.tTablaficherodescripcion.asString(), name);
    QCOMPARE(fresh.table.tTablaficherorutafisica.asString(), path);
    // An empty and a null QString compare equal, so the comparison above would pass for NULL as
    // well. Only this tells that the empty path was stored as text.
    QVERIFY(!fresh.table.tTablaficherorutafisica.isNull());
    QCOMPARE(fresh.table.tTablaobservacion.asString(), remark);
    QCOMPARE(table.tTablaficherodescripcion.asString(), name);
}

void tst_Storing::unshownLargeObjectsStayOnServer_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("with key") << QByteArray("BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY");
    // Without a key the row is found by its values, which must be done without comparing the large
    // columns.
    QTest::newRow("without key") << QByteArray("BIGINT");
}

void tst_Storing::unshownLargeObjectsStayOnServer()
{
    QFETCH(QByteArray, key);
    // Every statement of the connection under test lands in mysql.general_log.
    Fixture fixture(0,
                    tableWith("codigo " + key + ", ficherodescripcion VARCHAR(255), anexo LONGBLOB, "
                              "ficherorutafisica VARCHAR(255), ficherocontenido LONGBLOB, fechaalta DATETIME, "
                              "resumen MEDIUMTEXT, observacion TEXT"),
                    {"INSERT INTO documentos VALUES (1, 'uno', 'anexo', '/a.txt', 'contenido', "
                     "'2024-01-02 03:04:05', 'resumen', 'nota')",
                     // The server reuses the ids of connections that ended, so an earlier test's
                     // statements must not be left in the log under this one's id.
                     "TRUNCATE TABLE mysql.general_log", "SET GLOBAL log_output = 'TABLE'",
                     "SET GLOBAL general_log = 1"});
    // A failing QCOMPARE returns from the test at once. The guard still runs then, so the server
    // does not go on logging the tests that follow. It is declared after the fixture and therefore
    // runs while the fixture's database is still there.
    const auto logOff = qScopeGuard([&] { fixture.database.exec("SET GLOBAL general_log = 0"); });
    DocumentTable& table = fixture.table;
    const unsigned long thread = mysql_thread_id(fixture.connection.handle());

    QCOMPARE(table.tTablaobservacion.asString(), QStringLiteral("nota"));
    table.refresh();
    table.edit();
    table.tTablaficherodescripcion.setAsString(QStringLiteral("uno cambiado"));
    table.tTablaobservacion.setAsString(QStringLiteral("nota cambiada"));
    QCOMPARE(errorOf([&] { table.post(); }), QString());
    table.insert();
    // Typed by hand because in the table without a key the server generates no codigo.
    table.tTablacodigo.setAsString(QStringLiteral("2"));
    table.tTablaficherodescripcion.setAsString(QStringLiteral("dos"));
    QCOMPARE(errorOf([&] { table.post(); }), QString());
    QVERIFY(moveTo(table, "1"));
    // A second edit of the first row, after another record has been inserted, must still manage
    // without the large columns.
    table.edit();
    table.tTablaficherorutafisica.setAsString(QStringLiteral("/b.txt"));
    QCOMPARE(errorOf([&] { table.post(); }), QString());
    table.refresh();

    // CONCAT_WS skips NULLs, so a large column emptied by one of the updates would be missing from
    // the string.
    QCOMPARE(fixture.database.scalar("SELECT CONCAT_WS('|', ficherodescripcion, anexo, ficherocontenido, resumen, "
                                     "observacion, ficherorutafisica) FROM documentos WHERE codigo = 1"),
             QByteArray("uno cambiado|anexo|contenido|resumen|nota cambiada|/b.txt"));
    // The large columns of the new row were not set, and the insert must leave them NULL.
    QCOMPARE(fixture.database.scalar("SELECT CONCAT_WS('|', anexo IS NULL, ficherocontenido IS NULL, resumen IS NULL) "
                                     "FROM documentos WHERE codigo = 2"),
             QByteArray("1|1|1"));

    // The log is read before the content is asked for at the end of the test, since that read has
    // to name ficherocontenido. Filtering by connection keeps out the fixture's own queries above,
    // which name the large columns.
    QByteArrayList rowReads;
    for (const Record& row : fixture.database.query("SELECT argument FROM mysql.general_log WHERE thread_id = " +
                                                    QByteArray::number(thread))) {
        const QByteArray statement = row.front().bytes;
        // This applies to each logged statement of the connection, updates and inserts included,
        // not only to the reads collected below.
        for (const char* column : {"ficherocontenido", "anexo", "resumen"})
            QVERIFY2(!statement.contains(column), statement.constData());
        if (statement.startsWith("SELECT `codigo`") && statement.contains(" FROM `documentos`"))
            rowReads << statement;
    }
    // Open and two refreshes at least (a keyed table is read a window at a
    // time), each naming every column the window shows and no other.
    QVERIFY(rowReads.size() >= 3);
    for (const QByteArray& read : rowReads)
        QVERIFY2(read.startsWith("SELECT `codigo`, `ficherodescripcion`, `ficherorutafisica`, `fechaalta`, "
                                 "`observacion` FROM `documentos`"),
                 read.constData());
    // Only a command that needs the content reads it.
    QCOMPARE(table.tTablaficherocontenido.asBytes(), QByteArray("contenido"));
}


QTEST_GUILESS_MAIN(tst_Storing)
#include "tst_storing.moc"

namespace {

// Small enough for values of a few thousand bytes to need several pieces.
constexpr qint64 testPieceBytes = 1000;

// A batch's reader on the fixture's connection, in pieces of testPieceBytes.
StoredValueReader batchReader(Fixture& fixture)
{
    // The reader works on the connection's raw handle, so the fixture has to outlive it.
    return StoredValueReader(fixture.connection.handle(), fixture.table.tableName(), fixture.table.columns(),
                             fixture.table.tTablaficherocontenido.columnIndex(), testPieceBytes);
}

// One cell is enough because the key is codigo alone.
Record keyOf(const QByteArray& codigo)
{
    return {CellValue::of(codigo)};
}

}

void tst_Storing::batchReadsValuesWholeInPieces_data()
{
    QTest::addColumn<int>("size");
    // Either side of one and two pieces: a value that fills its last piece
    // exactly needs one more, empty, to know it has ended.
    for (const int size : {1, 999, 1000, 1001, 2000, 2503})
        QTest::addRow("%d bytes", size) << size;
}

void tst_Storing::batchReadsValuesWholeInPieces()
{
    QFETCH(int, size);
    Fixture fixture(0);
    const QByteArray content = pseudoRandomBytes(size, quint32(size));
    // Written as a hexadecimal literal, the random bytes need no escaping. Row 8 has no content,
    // and no row 9 is created.
    fixture.database.exec("INSERT INTO documentos (codigo, ficherocontenido) VALUES (7, 0x" + content.toHex() +
                          "), (8, NULL)");
    StoredValueReader reader = batchReader(fixture);
    QByteArray received;
    const auto append = [&](const char* bytes, qsizetype length) { received.append(bytes, length); };
    QCOMPARE(reader.read(keyOf("7"), append), qint64(size));
    QCOMPARE(sha256Hex(received), sha256Hex(content));
    received.clear();
    // The three kinds of answer differ: the number of bytes for a value, 0 for NULL and -1 for a
    // row that does not exist. In the last two cases no bytes may be handed over, so received
    // stays empty.
    QCOMPARE(reader.read(keyOf("8"), append), qint64(0));
    QCOMPARE(reader.read(keyOf("9"), append), qint64(-1));
    QVERIFY(received.isEmpty());
}

void tst_Storing::batchReadsOneVersionOfAValue()
{
    Fixture fixture(0);
    // At 1000 bytes a piece, 2500 bytes take three, so two are still to come when the other user's
    // change arrives.
    const QByteArray before = pseudoRandomBytes(2500, 1);
    fixture.database.exec("INSERT INTO documentos (codigo, ficherocontenido) VALUES (7, 0x" + before.toHex() + ")");
    StoredValueReader reader = batchReader(fixture);
    // Another user stores a new file while the first piece is on its way.
    QByteArray received;
    const qint64 size = reader.read(keyOf("7"), [&](const char* bytes, qsizetype length) {
        // Tested before the bytes are appended, so the UPDATE runs during the first piece only. It
        // has to finish inside this callback, so a reader that locked the row would keep it
        // waiting.
        if (received.isEmpty())
            fixture.database.exec("UPDATE documentos SET ficherocontenido = REPEAT('n', 3000) WHERE codigo = 7");
        received.append(bytes, length);
    });
    // The other user's file has 3000 bytes. Pieces read from both versions would give a wrong
    // length or, past the first 1000 bytes, a run of n that changes the hash.
    QCOMPARE(size, qint64(before.size()));
    QCOMPARE(sha256Hex(received), sha256Hex(before));
}
