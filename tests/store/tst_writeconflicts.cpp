// Two people editing the same document: another connection changes the row
// between the read and the post, and storing over a newer value of a column
// this user also changed must be asked first.
#include "TableFixture.h"
#include "TableOperations.h"

#include "common/UserCancelled.h"
#include "store/DocumentTable.h"

#include <QtTest>

#include <deque>

// Changes a row through fixture.database after the table has read it, then checks what the post
// asks, what ends up on the server and how the table is left. ConflictFixture supplies one known
// document, keeps each question and answers from a queue. The edits of this user come by name from
// userEdits through TableOperations::run(), and outcomeOf() turns the end of the operation into a
// string. The order matters: the row is read and edited, the other change is made, and only then
// is the record posted.
class tst_WriteConflicts : public QObject {
    Q_OBJECT

private slots:
    void changedMeanwhile_data();
    void changedMeanwhile();
    void everyWayOfPostingAsks_data();
    void everyWayOfPostingAsks();
    void rowDeletedMeanwhile();
    void withoutQuestionNothingIsStoredOver();
};

namespace {

// The whole message expected when the post finds no row to update, either because it was deleted
// or because a table without a key no longer has the values read.
const QString rowNotFound = QStringLiteral("No se ha podido guardar el registro: no se encuentra en el servidor "
                                           "(otro usuario puede haberlo borrado o cambiado).");

// One document, codigo 1, named "fila 1" with remarks "original"; the table
// asks its question here and answers from `answers` (none left: Cancel).
struct ConflictFixture : TableFixture {
    // `setup` is appended after the INSERT, so its statements can alter that document or add more
    // before a test begins.
    explicit ConflictFixture(const QByteArray& definition = TestDatabase::standardTable,
                             const QByteArrayList& setup = {})
        : TableFixture(0, definition,
                       QByteArrayList{"INSERT INTO documentos (codigo, ficherodescripcion, observacion, fechaalta) "
                                      "VALUES (1, 'fila 1', 'original', '2024-03-11 09:42:17')"} +
                           setup)
    {
        // The handler captures this fixture and writes to its members, so the fixture must stay in
        // place as long as the table can ask.
        table.setOverwriteQuestion([this](const QStringList& fieldNames) {
            questions << fieldNames.join(QLatin1Char(','));
            // A question nobody prepared for is refused, so a test cannot store over a value by
            // accident.
            if (answers.empty())
                return false;
            const bool answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }

    // Runs `operation`; "cancelled" when the user stopped it on the question,
    // else the error's message, empty for none.
    QString outcomeOf(const std::function<void()>& operation)
    {
        // errorOf() lets UserCancelled through, which keeps a cancelled question apart from a real
        // error.
        try {
            return errorOf(operation);
        } catch (const UserCancelled&) {
            return QStringLiteral("cancelled");
        }
    }

    // One entry for each question, with its field names joined by commas.
    QStringList questions;
    // Used up from the front, one for each question; true means store over the newer value.
    std::deque<bool> answers;
};

// NULL DEFAULT NULL matters for TIMESTAMP. Under some server settings a bare TIMESTAMP column is
// NOT NULL and sets itself to the current time on each update, so the other user's change of
// observacion would change fechaalta too and spoil the "unchanged elsewhere" rows.
QByteArray withFechaalta(const QByteArray& type)
{
    return "CREATE TABLE documentos (codigo BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,"
           " ficherodescripcion VARCHAR(255), ficherorutafisica VARCHAR(255), ficherocontenido LONGBLOB,"
           " fechaalta " + type + " NULL DEFAULT NULL, observacion TEXT) CHARACTER SET utf8mb4";
}

// What this user changes in the record, as the window would.
const TableOperations::Table userEdits{
    {QStringLiteral("remarks"),
     [](DocumentTable& t) { t.tTablaobservacion.setAsString(t.tTablaobservacion.asString() + QStringLiteral(" mio")); }},
    {QStringLiteral("name"), [](DocumentTable& t) { t.tTablaficherodescripcion.setAsString(QStringLiteral("mío")); }},
    {QStringLiteral("date"),
     [](DocumentTable& t) { t.tTablafechaalta.setAsDateTime(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5))); }},
    {QStringLiteral("clear-remarks"), [](DocumentTable& t) { t.tTablaobservacion.clear(); }},
    {QStringLiteral("attach"),
     [](DocumentTable& t) {
         // Content and path change together, as the rows on attaching need: the conflict they
         // expect is named by the path alone.
         t.tTablaficherocontenido.setAsBytes("mi contenido");
         t.tTablaficherorutafisica.setAsString(QStringLiteral("/home/yo/mio.pdf"));
     }},
    {QStringLiteral("detach"),
     [](DocumentTable& t) {
         // The content becomes NULL, but the path becomes an empty string. Against a path read as
         // "/viejo.pdf" that is still a change by this user.
         t.tTablaficherocontenido.clear();
         t.tTablaficherorutafisica.setAsString(QString());
     }},
};

}

// Each row gives the table, the state before reading, the edits of both users, the answer to a
// question, and what must then be asked and stored. Rows that expect no question carry the answer
// false, so a question asked by mistake would cancel the post and fail the test.
void tst_WriteConflicts::changedMeanwhile_data()
{
    QTest::addColumn<QByteArray>("definition");
    QTest::addColumn<QByteArrayList>("setup");
    QTest::addColumn<QString>("userEdit");
    QTest::addColumn<QByteArray>("otherChange");
    QTest::addColumn<bool>("answer");
    // Comma-separated field names the question gives; empty for no question.
    QTest::addColumn<QString>("question");
    // An SQL expression placed after SELECT with no WHERE, so it relies on the table having a
    // single row.
    QTest::addColumn<QByteArray>("check");
    QTest::addColumn<QByteArray>("onServer");

    const QByteArray standard = TestDatabase::standardTable;
    // Spells out NULL as text, so it cannot be taken for an empty value.
    const QByteArray remarks = "IFNULL(observacion, 'NULL')";
    // CONCAT gives NULL as soon as one part is NULL, so this suits only rows where both columns
    // are set.
    const QByteArray both = "CONCAT(ficherodescripcion, '|', observacion)";
    const QByteArray otherRemarks = "UPDATE documentos SET observacion = 'de otro usuario'";

    // Read as "original", made "original mio" here and "de otro usuario" elsewhere. Cancel must
    // leave the other user's text on the server.
    QTest::newRow("same column, Cancel")
        << standard << QByteArrayList{} << "remarks" << otherRemarks << false << "observacion" << remarks
        << QByteArray("de otro usuario");
    QTest::newRow("same column, OK")
        << standard << QByteArrayList{} << "remarks" << otherRemarks << true << "observacion" << remarks
        << QByteArray("original mio");
    // Only the name was edited here. The post must not write back the remarks it read, or
    // "original" would replace the other user's text.
    QTest::newRow("other column: no question, both kept")
        << standard << QByteArrayList{} << "name" << otherRemarks << false << "" << both
        << QByteArray("mío|de otro usuario");
    // The edits are made in the order remarks, name, date, but the question lists the fields in
    // the order of the table. One question covers all three.
    QTest::newRow("several columns, named in field order")
        << standard << QByteArrayList{} << "remarks name date"
        << QByteArray("UPDATE documentos SET observacion = 'x', ficherodescripcion = 'y', "
                      "fechaalta = '2000-01-01 00:00:00'")
        << false << "ficherodescripcion,fechaalta,observacion" << remarks << QByteArray("x");
    // A plain SQL comparison with NULL is never true, so a change from NULL to a text needs
    // handling of its own to be noticed.
    QTest::newRow("read as NULL, set elsewhere")
        << standard << QByteArrayList{"UPDATE documentos SET observacion = NULL"} << "remarks"
        << QByteArray("UPDATE documentos SET observacion = 'de otro usuario'") << false << "observacion" << remarks
        << QByteArray("de otro usuario");
    // NULL read and NULL found is no conflict. The edit appends to the empty string that
    // asString() gives for NULL, hence " mio".
    QTest::newRow("read as NULL, still NULL")
        << standard << QByteArrayList{"UPDATE documentos SET observacion = NULL"} << "remarks"
        << QByteArray("UPDATE documentos SET ficherodescripcion = 'de otro'") << false << "" << remarks
        << QByteArray(" mio");
    // The server no longer has the value read, but it has the very value about to be stored, so
    // nothing would be lost and nothing is asked.
    QTest::newRow("cleared here, set to NULL elsewhere: same value")
        << standard << QByteArrayList{} << "clear-remarks"
        << QByteArray("UPDATE documentos SET observacion = NULL") << false << "" << remarks << QByteArray("NULL");
    QTest::newRow("cleared here, changed elsewhere")
        << standard << QByteArrayList{} << "clear-remarks" << otherRemarks << false << "observacion" << remarks
        << QByteArray("de otro usuario");
    // A collation would take these for the read value and store over them.
    QTest::newRow("accent added elsewhere")
        << standard << QByteArrayList{"UPDATE documentos SET observacion = 'accion'"} << "remarks"
        << QByteArray("UPDATE documentos SET observacion = 'acción'") << false << "observacion" << remarks
        << QByteArray("acción");
    QTest::newRow("letter case changed elsewhere")
        << standard << QByteArrayList{} << "remarks" << QByteArray("UPDATE documentos SET observacion = 'ORIGINAL'")
        << false << "observacion" << remarks << QByteArray("ORIGINAL");
    // Many collations ignore trailing spaces when comparing. The brackets in the check make the
    // space visible in the result.
    QTest::newRow("trailing space added elsewhere")
        << standard << QByteArrayList{} << "name"
        << QByteArray("UPDATE documentos SET ficherodescripcion = 'fila 1 '") << false << "ficherodescripcion"
        << QByteArray("CONCAT('[', ficherodescripcion, ']')") << QByteArray("[fila 1 ]");
    // The line breaks must keep their CR LF from reading to posting. If they were changed on the
    // way, the comparison would see a conflict that is not there, or the stored text would differ.
    QTest::newRow("CR LF remarks, unchanged elsewhere")
        << standard << QByteArrayList{"UPDATE documentos SET observacion = 'uno\\r\\ndos\\r\\n'"} << "remarks"
        << QByteArray("UPDATE documentos SET ficherodescripcion = 'de otro'") << false << "" << remarks
        << QByteArray("uno\r\ndos\r\n mio");
    // Only the CR is gone from the server's value, and that alone must count as a change.
    QTest::newRow("CR LF remarks, a line break changed elsewhere")
        << standard << QByteArrayList{"UPDATE documentos SET observacion = 'uno\\r\\ndos'"} << "remarks"
        << QByteArray("UPDATE documentos SET observacion = 'uno\\ndos'") << false << "observacion" << remarks
        << QByteArray("uno\ndos");
    for (const char* type : {"DATETIME", "TIMESTAMP", "DATETIME(3)"}) {
        // DATETIME and TIMESTAMP without a precision store this time as 09:42:17, while
        // DATETIME(3) keeps the .250. The fraction must not pass for another user's change. The
        // CAST gives all three types the same form for the check.
        QTest::addRow("%s fechaalta, unchanged elsewhere", type)
            << withFechaalta(type) << QByteArrayList{"UPDATE documentos SET fechaalta = '2024-03-11 09:42:17.250'"}
            << "date" << QByteArray("UPDATE documentos SET observacion = 'de otro'") << false << ""
            << QByteArray("CAST(fechaalta AS DATETIME)") << QByteArray("2025-01-02 03:04:05");
        // One second later than the value read, 09:42:17 against 09:42:18, is already a conflict.
        QTest::addRow("%s fechaalta, changed elsewhere", type)
            << withFechaalta(type) << QByteArrayList{} << "date"
            << QByteArray("UPDATE documentos SET fechaalta = '2024-03-11 09:42:18'") << false << "fechaalta"
            << QByteArray("CAST(fechaalta AS DATETIME)") << QByteArray("2024-03-11 09:42:18");
    }
    // The content stays on the server; its path changes with every attach.
    QTest::newRow("attached here, attached elsewhere")
        << standard << QByteArrayList{} << "attach"
        << QByteArray("UPDATE documentos SET ficherocontenido = 'suyo', ficherorutafisica = '/otro/suyo.pdf'")
        << false << "ficherorutafisica" << QByteArray("CONCAT(ficherorutafisica, '|', ficherocontenido)")
        << QByteArray("/otro/suyo.pdf|suyo");
    // With OK, path and content are both replaced, so the server never pairs one user's path with
    // the other's file.
    QTest::newRow("attached here, attached elsewhere, OK")
        << standard << QByteArrayList{} << "attach"
        << QByteArray("UPDATE documentos SET ficherocontenido = 'suyo', ficherorutafisica = '/otro/suyo.pdf'")
        << true << "ficherorutafisica" << QByteArray("CONCAT(ficherorutafisica, '|', ficherocontenido)")
        << QByteArray("/home/yo/mio.pdf|mi contenido");
    // Three paths are in play: "/viejo.pdf" was read, this user emptied it, and the server now has
    // "/otro/suyo.pdf".
    QTest::newRow("removed here, attached elsewhere")
        << QByteArray(standard)
        << QByteArrayList{"UPDATE documentos SET ficherocontenido = 'viejo', ficherorutafisica = '/viejo.pdf'"}
        << "detach"
        << QByteArray("UPDATE documentos SET ficherocontenido = 'suyo', ficherorutafisica = '/otro/suyo.pdf'")
        << false << "ficherorutafisica" << QByteArray("CONCAT(ficherorutafisica, '|', ficherocontenido)")
        << QByteArray("/otro/suyo.pdf|suyo");
    // The attached file and the other user's remarks touch different columns, so all three values
    // must be on the server afterwards.
    QTest::newRow("attached here, only the other's remarks changed")
        << standard << QByteArrayList{} << "attach" << otherRemarks << false << ""
        << QByteArray("CONCAT(ficherorutafisica, '|', ficherocontenido, '|', observacion)")
        << QByteArray("/home/yo/mio.pdf|mi contenido|de otro usuario");
    // Without a key the row is found by every value read, as before: a change
    // anywhere means it is not found.
    QTest::newRow("no primary key")
        << QByteArray("CREATE TABLE documentos (codigo BIGINT, ficherodescripcion VARCHAR(255), "
                      "ficherorutafisica VARCHAR(255), ficherocontenido LONGBLOB, fechaalta DATETIME, "
                      "observacion TEXT) CHARACTER SET utf8mb4")
        << QByteArrayList{} << "name" << QByteArray("UPDATE documentos SET fechaalta = NULL") << false << "error"
        << both << QByteArray("fila 1|original");
}

// Plays one row of the data: edit, change from elsewhere, post. The server is checked first, then
// the question, the outcome and the state of the table.
void tst_WriteConflicts::changedMeanwhile()
{
    QFETCH(QByteArray, definition);
    QFETCH(QByteArrayList, setup);
    QFETCH(QString, userEdit);
    QFETCH(QByteArray, otherChange);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(QByteArray, check);
    QFETCH(QByteArray, onServer);
    ConflictFixture fixture(definition, setup);
    DocumentTable& table = fixture.table;
    // Queued even when no question is expected; it then simply stays unused.
    fixture.answers.push_back(answer);
    table.edit();
    TableOperations::run(table, userEdit, userEdits);
    // Taken after the edit and before the post, to compare with what the table shows at the end.
    const QString userRemarks = table.tTablaobservacion.asString();
    // Must come after the table has read the row and before the post, so that the values read are
    // out of date.
    fixture.database.exec(otherChange);

    const QString outcome = fixture.outcomeOf([&] { table.post(); });

    QCOMPARE(fixture.database.scalar("SELECT " + check + " FROM documentos"), onServer);
    // The word "error" in the question column is a marker, not a field name: the post must fail
    // without asking.
    if (question == QLatin1String("error")) {
        QCOMPARE(outcome, rowNotFound);
        QVERIFY(fixture.questions.isEmpty());
        return;
    }
    // Comparing the whole list also proves that the question came only once.
    QCOMPARE(fixture.questions, question.isEmpty() ? QStringList() : QStringList{question});
    // Only a question answered with Cancel leaves the record in edit; a post without a question,
    // or one answered with OK, ends in Browse.
    const bool keptInEdit = !question.isEmpty() && !answer;
    QCOMPARE(outcome, keptInEdit ? QStringLiteral("cancelled") : QString());
    QCOMPARE(table.state(), keptInEdit ? RecordState::Edit : RecordState::Browse);
    QCOMPARE(table.isModified(), keptInEdit);
    // Either way the window shows this user's values: stored, or still to store.
    QCOMPARE(table.tTablaobservacion.asString(), userRemarks);
}

// Moving, inserting and refreshing all have to post the pending edit first, so each must ask just
// as a direct post does.
void tst_WriteConflicts::everyWayOfPostingAsks_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("post") << "post";
    QTest::newRow("next") << "next";
    QTest::newRow("prior") << "prior";
    QTest::newRow("first") << "first";
    QTest::newRow("last") << "last";
    QTest::newRow("insert") << "insert";
    QTest::newRow("refresh") << "refresh";
}

void tst_WriteConflicts::everyWayOfPostingAsks()
{
    QFETCH(QString, operation);
    // Makes three rows, so that from the middle one both next and prior have somewhere to go.
    ConflictFixture fixture(TestDatabase::standardTable,
                            {"INSERT INTO documentos (ficherodescripcion) VALUES ('fila 2'), ('fila 3')"});
    DocumentTable& table = fixture.table;
    table.next();
    table.edit();
    TableOperations::run(table, QStringLiteral("remarks"), userEdits);
    // By name: a Galera cluster steps the keys it gives by its size.
    fixture.database.exec("UPDATE documentos SET observacion = 'de otro usuario' WHERE ficherodescripcion = 'fila 2'");

    // No answer has been queued, so the fixture answers Cancel.
    QCOMPARE(fixture.outcomeOf([&] { TableOperations::run(table, operation); }), QStringLiteral("cancelled"));
    QCOMPARE(fixture.questions, QStringList{QStringLiteral("observacion")});
    QCOMPARE(table.state(), RecordState::Edit);
    // The operation must stop before its own work: the cursor has not moved and no row has been
    // added or lost.
    QCOMPARE(table.currentRow(), 1);
    QCOMPARE(table.rowCount(), 3);
    // Row 2 was inserted without remarks, so the edit appended " mio" to an empty string.
    QCOMPARE(table.tTablaobservacion.asString(), QStringLiteral(" mio"));

    // Asked again on the next try; this time stored over.
    fixture.answers.push_back(true);
    // The cancelled try must leave the edit complete, as the same operation now has to post it and
    // then do its own work.
    QCOMPARE(fixture.outcomeOf([&] { TableOperations::run(table, operation); }), QString());
    QCOMPARE(fixture.questions.size(), 2);
    QCOMPARE(fixture.database.scalar("SELECT observacion FROM documentos WHERE ficherodescripcion = 'fila 2'"),
             QByteArray(" mio"));
    // Not compared with Browse, because insert goes on to begin a new record after the post.
    QVERIFY(table.state() != RecordState::Edit);
}

// With the row gone there is no newer value to ask about, so the post ends in an error. The record
// stays in edit, and what the user typed is not lost.
void tst_WriteConflicts::rowDeletedMeanwhile()
{
    ConflictFixture fixture;
    DocumentTable& table = fixture.table;
    table.edit();
    TableOperations::run(table, QStringLiteral("remarks"), userEdits);
    fixture.database.exec("DELETE FROM documentos");

    QCOMPARE(fixture.outcomeOf([&] { table.post(); }), rowNotFound);
    QVERIFY(fixture.questions.isEmpty());
    QCOMPARE(table.state(), RecordState::Edit);
    // The post must not bring the deleted document back by inserting it again.
    QCOMPARE(fixture.database.rowCount(), 0);
}

// A table with no question set must treat a conflict as Cancel: nobody can agree to storing over
// the newer value.
void tst_WriteConflicts::withoutQuestionNothingIsStoredOver()
{
    ConflictFixture fixture;
    DocumentTable& table = fixture.table;
    // Removes the handler that the fixture installed in its constructor.
    table.setOverwriteQuestion({});
    table.edit();
    TableOperations::run(table, QStringLiteral("remarks"), userEdits);
    fixture.database.exec("UPDATE documentos SET observacion = 'de otro usuario'");

    QCOMPARE(fixture.outcomeOf([&] { table.post(); }), QStringLiteral("cancelled"));
    QCOMPARE(table.state(), RecordState::Edit);
    QCOMPARE(fixture.database.scalar("SELECT observacion FROM documentos"), QByteArray("de otro usuario"));
}

QTEST_GUILESS_MAIN(tst_WriteConflicts)
#include "tst_writeconflicts.moc"
