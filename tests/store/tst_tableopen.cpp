// Opening the documents table: connection errors, column binding, and what
// an open table holds.
#include "TableOperations.h"
#include "TestDatabase.h"

#include "store/DocumentTable.h"

#include <QtTest>

#include <functional>

// Opens a DocumentTable on a TestDatabase built from a given CREATE TABLE statement and checks
// what binds, what is refused and with which words. The binding, connection and password tests go
// through openError(), which turns the outcome into a string, empty for success. The others hold
// the table themselves and look at its state, cursor and fields, or never open it, to see what a
// closed table refuses. No state passes from one test to the next, since each builds its own
// connection and table.
class tst_TableOpen : public QObject {
    Q_OBJECT

private slots:
    void bindsCompatibleColumns_data();
    void bindsCompatibleColumns();
    void rejectsIncompatibleColumns_data();
    void rejectsIncompatibleColumns();
    void readsEveryRowAndColumn();
    void emptyTableHasNoCurrentRecord();
    void connectionErrors_data();
    void connectionErrors();
    void wrongPasswordIsNeverShown();
    void closedTableRefusesOperations_data();
    void closedTableRefusesOperations();
    void fieldRules();
};

namespace {

// Swaps single column types into an otherwise fixed table. `extra` is pasted straight after the
// observacion type, so it must bring its own leading comma, as in ", autor VARCHAR(40)". The key
// is AUTO_INCREMENT here, so `codigo` must be a type the server accepts for that; tables of
// another shape are written out in full in the data rows.
QByteArray tableWith(const QByteArray& codigo, const QByteArray& contenido = "LONGBLOB",
                     const QByteArray& observacion = "TEXT", const QByteArray& fecha = "DATETIME",
                     const QByteArray& extra = "")
{
    return "CREATE TABLE documentos (codigo " + codigo +
           " NOT NULL AUTO_INCREMENT PRIMARY KEY, ficherodescripcion VARCHAR(255), ficherorutafisica VARCHAR(255), "
           "ficherocontenido " + contenido + ", fechaalta " + fecha + ", observacion " + observacion + extra +
           ") CHARACTER SET utf8mb4";
}

// Connects and opens with fresh objects on each call and returns the message of the DossavaError
// raised on the way, or an empty string when both steps succeed. Exceptions of another type are
// not caught here.
QString openError(const ConnectionSettings& settings)
{
    DbConnection connection;
    connection.settings() = settings;
    // Declared after the connection, so it is destroyed first, while the connection it was built
    // on still exists.
    DocumentTable table(connection);
    try {
        connection.open();
        table.open();
    } catch (const DossavaError& error) {
        // A failed open must leave the table closed. This text takes the place of the real
        // message, so the caller's comparison fails whichever error it expected.
        if (table.isOpen())
            return QStringLiteral("table open after an error");
        return error.userMessage();
    }
    return QString();
}

}

void tst_TableOpen::bindsCompatibleColumns_data()
{
    QTest::addColumn<QByteArray>("definition");
    QTest::newRow("standard") << TestDatabase::standardTable;
    // The top of this range, 4294967295, does not fit a signed 32-bit integer. The type is
    // accepted as a large integer, while a signed INT is turned down in
    // rejectsIncompatibleColumns_data().
    QTest::newRow("INT UNSIGNED key") << tableWith("INT UNSIGNED");
    QTest::newRow("TEXT content, BLOB remarks") << tableWith("BIGINT", "MEDIUMTEXT", "BLOB");
    QTest::newRow("DATE creation") << tableWith("BIGINT", "LONGBLOB", "TEXT", "DATE");
    QTest::newRow("TIMESTAMP creation") << tableWith("BIGINT", "LONGBLOB", "TEXT", "TIMESTAMP NULL");
    // A column that no field is bound to must not stop the table from opening.
    QTest::newRow("extra column") << tableWith("BIGINT", "LONGBLOB", "TEXT", "DATETIME", ", autor VARCHAR(40)");
    // Column names must bind whatever their letter case. The row also covers CHAR, TINYBLOB, TIME
    // and LONGTEXT columns.
    QTest::newRow("upper-case names")
        << QByteArray("CREATE TABLE documentos (CODIGO BIGINT AUTO_INCREMENT PRIMARY KEY, FicheroDescripcion CHAR(20), "
                      "FICHERORUTAFISICA VARCHAR(255), FICHEROCONTENIDO TINYBLOB, FECHAALTA TIME, OBSERVACION LONGTEXT)");
}

void tst_TableOpen::bindsCompatibleColumns()
{
    QFETCH(QByteArray, definition);
    TestDatabase database(definition);
    QCOMPARE(openError(database.settings()), QString());
}

// The messages are compared whole, so the field name, the expected type and the actual type are
// all part of what is tested.
void tst_TableOpen::rejectsIncompatibleColumns_data()
{
    QTest::addColumn<QByteArray>("definition");
    QTest::addColumn<QString>("message");
    QTest::newRow("signed INT key") << tableWith("INT")
                                    << "Type mismatch for field 'codigo', expecting: LargeInt actual: Integer";
    // Smaller integer types are not widened to fit the key, even unsigned ones: this one is
    // reported as Word.
    QTest::newRow("SMALLINT UNSIGNED key") << tableWith("SMALLINT UNSIGNED")
                                           << "Type mismatch for field 'codigo', expecting: LargeInt actual: Word";
    // Written out in full because tableWith() has no parameter for the type of ficherodescripcion.
    QTest::newRow("VARBINARY name")
        << QByteArray("CREATE TABLE documentos (codigo BIGINT, ficherodescripcion VARBINARY(255), ficherorutafisica "
                      "VARCHAR(255), ficherocontenido BLOB, fechaalta DATETIME, observacion TEXT)")
        << "Type mismatch for field 'ficherodescripcion', expecting: String actual: Bytes";
    QTest::newRow("VARCHAR content") << tableWith("BIGINT", "VARCHAR(10)")
                                     << "Type mismatch for field 'ficherocontenido', expecting: Blob actual: String";
    QTest::newRow("INT date") << tableWith("BIGINT", "LONGBLOB", "TEXT", "INT")
                              << "Type mismatch for field 'fechaalta', expecting: DateTime actual: Integer";
    QTest::newRow("DECIMAL remarks") << tableWith("BIGINT", "LONGBLOB", "DECIMAL(5,2)")
                                     << "Type mismatch for field 'observacion', expecting: Memo actual: BCD";
    QTest::newRow("missing remarks")
        << QByteArray("CREATE TABLE documentos (codigo BIGINT, ficherodescripcion VARCHAR(255), ficherorutafisica "
                      "VARCHAR(255), ficherocontenido BLOB, fechaalta DATETIME)")
        << "Field 'observacion' not found";
    // %1 stands for the database name, which is known only once the test has built its
    // TestDatabase.
    QTest::newRow("no table") << QByteArray() << "SQL Error: Table '%1.documentos' doesn't exist";
}

void tst_TableOpen::rejectsIncompatibleColumns()
{
    QFETCH(QByteArray, definition);
    QFETCH(QString, message);
    TestDatabase database(definition);
    // Only a message with a place for the name goes through arg(), as Qt warns when arg() finds no
    // place marker.
    QCOMPARE(openError(database.settings()), message.contains(QLatin1String("%1"))
                                                 ? message.arg(QString::fromUtf8(database.name()))
                                                 : message);
}

void tst_TableOpen::readsEveryRowAndColumn()
{
    // The DEFAULT on autor applies only to an INSERT that leaves the column out; the second row
    // below gives NULL explicitly and so stores NULL.
    TestDatabase database(tableWith("BIGINT", "LONGBLOB", "TEXT", "DATETIME", ", autor VARCHAR(40) DEFAULT 'x'"));
    // The doubled backslash reaches the server as \n inside the SQL literal, and the server turns
    // it into a line break.
    database.exec("INSERT INTO documentos (codigo, ficherodescripcion, ficherorutafisica, ficherocontenido, fechaalta, "
                  "observacion, autor) VALUES (7, 'Año', '/tmp/a.bin', x'00ff00', '2024-02-29 23:59:58', 'línea\\n2', 'Ana'),"
                  " (9, NULL, NULL, NULL, NULL, NULL, NULL)");
    DbConnection connection;
    connection.settings() = database.settings();
    DocumentTable table(connection);
    // Also opens the connection: nothing in this test calls connection.open().
    table.open();

    QCOMPARE(table.state(), RecordState::Browse);
    QCOMPARE(table.rowCount(), 2);
    // Opening puts the cursor on the first row, so with two rows bof() holds and eof() does not.
    QVERIFY(table.bof());
    QVERIFY(!table.eof());
    QCOMPARE(table.tTablacodigo.asString(), QStringLiteral("7"));
    QCOMPARE(table.tTablaficherodescripcion.asString(), QStringLiteral("Año"));
    // The explicit length keeps the zero bytes; built from the bare literal, the array would end
    // at the first zero and be empty.
    QCOMPARE(table.tTablaficherocontenido.asBytes(), QByteArray("\x00\xff\x00", 3));
    QCOMPARE(table.tTablafechaalta.asDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    QCOMPARE(table.tTablaobservacion.asString(), QStringLiteral("línea\n2"));
    // The six bound columns and autor: columns() also lists those without a field.
    QCOMPARE(table.columns().size(), size_t(7));

    table.next();
    QCOMPARE(table.tTablacodigo.asString(), QStringLiteral("9"));
    // Every field but the key is NULL in row 9. isNull() must say so, while asString() gives an
    // empty string; the field name in the message tells which one failed.
    for (Field* field : table.fields()) {
        if (field == &table.tTablacodigo)
            continue;
        QVERIFY2(field->isNull(), qPrintable(field->fieldName()));
        QCOMPARE(field->asString(), QString());
    }
}

// With no rows the cursor is at both ends at once and the current row is -1. Reading a field must
// then give an empty value and not raise an error.
void tst_TableOpen::emptyTableHasNoCurrentRecord()
{
    TestDatabase database;
    DbConnection connection;
    connection.settings() = database.settings();
    DocumentTable table(connection);
    table.open();
    QCOMPARE(table.state(), RecordState::Browse);
    QCOMPARE(table.currentRow(), -1);
    QVERIFY(table.bof() && table.eof());
    for (Field* field : table.fields())
        QCOMPARE(field->asString(), QString());
    QCOMPARE(table.tTablaficherocontenido.asBytes(), QByteArray());
}

// Only the start of each message is compared, because the server goes on with details such as the
// user and host name.
void tst_TableOpen::connectionErrors_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expectedStart");
    QTest::newRow("unknown database") << "database" << "SQL Error: Unknown database";
    QTest::newRow("unknown user") << "user" << "SQL Error: Access denied for user";
    QTest::newRow("nothing listening") << "port" << "SQL Error: ";
}

void tst_TableOpen::connectionErrors()
{
    QFETCH(QString, what);
    QFETCH(QString, expectedStart);
    TestDatabase database;
    ConnectionSettings settings = database.settings();
    if (what == QLatin1String("database"))
        settings.database = QStringLiteral("no_such_database");
    else if (what == QLatin1String("user"))
        settings.user = QStringLiteral("nobody_here");
    else
        settings.port = 1; // nothing listens on port 1
    // If the open succeeded by mistake, the message would be empty and fail the check below, as
    // each expected start has some text.
    const QString message = openError(settings);
    QVERIFY2(message.startsWith(expectedStart), qPrintable(message));
}

void tst_TableOpen::wrongPasswordIsNeverShown()
{
    TestDatabase database;
    ConnectionSettings settings = database.settings();
    settings.password = QStringLiteral("Secreto-9f3b");
    const QString message = openError(settings);
    // Makes sure a refusal by the server is being examined; an empty message would pass the next
    // check without proving anything.
    QVERIFY2(message.startsWith(QLatin1String("SQL Error: Access denied")), qPrintable(message));
    QVERIFY(!message.contains(settings.password));
}

void tst_TableOpen::closedTableRefusesOperations_data()
{
    QTest::addColumn<std::function<void(DocumentTable&)>>("operation");
    using Op = std::function<void(DocumentTable&)>;
    for (const char* name : {"edit", "insert", "post", "delete", "refresh", "next", "last"})
        QTest::newRow(name) << TableOperations::named(QString::fromLatin1(name));
    // The Op wrapper is needed: QTest takes the type of the value as it is given, and a bare
    // lambda would not match the type of the column.
    QTest::newRow("read content") << Op([](DocumentTable& t) { t.tTablaficherocontenido.asBytes(); });
    QTest::newRow("write content") << Op([](DocumentTable& t) { t.tTablaficherocontenido.setAsBytes("x"); });
    QTest::newRow("clear content") << Op([](DocumentTable& t) { t.tTablaficherocontenido.clear(); });
}

void tst_TableOpen::closedTableRefusesOperations()
{
    QFETCH(std::function<void(DocumentTable&)>, operation);
    // Left without settings and never opened, so the operation has to be refused before it needs a
    // server.
    DbConnection connection;
    DocumentTable table(connection);
    try {
        operation(table);
        // QFAIL records the failure and returns from the test; it throws nothing, so the handler
        // below does not see it.
        QFAIL("no error raised");
    } catch (const DossavaError& error) {
        QCOMPARE(error.userMessage(), QStringLiteral("Cannot perform this operation on a closed dataset"));
    }
    // Reading a text field of a closed table gives an empty string, unlike the content, whose
    // asBytes() raises the error.
    QCOMPARE(table.tTablaficherodescripcion.asString(), QString());
}

void tst_TableOpen::fieldRules()
{
    TestDatabase database;
    DbConnection connection;
    connection.settings() = database.settings();
    DocumentTable table(connection);
    table.open();
    table.insert();

    // Longer text is cut without an error: of 300 letters, 255 stay.
    table.tTablaficherodescripcion.setAsString(QString(300, QLatin1Char('n')));
    QCOMPARE(table.tTablaficherodescripcion.asString().size(), 255);
    // A character outside the BMP counts once and is never cut in half.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x84");
    // 254 letters and two emoji make 256 characters, so the second emoji is dropped whole. The
    // result has 256 UTF-16 units, because the emoji that stays takes two of them.
    table.tTablaficherodescripcion.setAsString(QString(254, QLatin1Char('a')) + emoji + emoji);
    QCOMPARE(table.tTablaficherodescripcion.asString(), QString(254, QLatin1Char('a')) + emoji);

    // Empty content and empty remarks become NULL, while an empty path stays an empty string; the
    // query after the post checks the same on the server.
    table.tTablaficherocontenido.setAsBytes(QByteArray());
    QVERIFY(table.tTablaficherocontenido.isNull());
    table.tTablaobservacion.setAsString(QString());
    QVERIFY(table.tTablaobservacion.isNull());
    table.tTablaficherorutafisica.setAsString(QString());
    QVERIFY(!table.tTablaficherorutafisica.isNull());

    table.post();
    // CHAR_LENGTH counts characters, not bytes: 254 letters and one emoji give 255.
    QCOMPARE(database.scalar("SELECT CHAR_LENGTH(ficherodescripcion) FROM documentos"), QByteArray("255"));
    QCOMPARE(database.scalar("SELECT ficherocontenido IS NULL AND observacion IS NULL AND ficherorutafisica = '' "
                             "FROM documentos"),
             QByteArray("1"));
}

// A QCoreApplication is enough, so the tests run without a display.
QTEST_GUILESS_MAIN(tst_TableOpen)
#include "tst_tableopen.moc"
