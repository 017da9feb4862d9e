// The table's definition is read once per connection, not at every
// Actualizar: a table an administrator alters meanwhile (ALTER TABLE) is
// noticed by the next read, and nothing is written to the wrong column.
#include "TableFixture.h"

#include <QtTest>

class tst_TableChanges : public QObject {
    Q_OBJECT

private slots:
    void alteredBetweenTwoRereads_data();
    void alteredBetweenTwoRereads();
    void columnDroppedThatAFieldShows();
    void moveNoticesAChangedColumn();
};

namespace {

using Step = std::function<void(DocumentTable&)>;

// The standard table with one more column the program neither shows nor writes.
const QByteArray withLabel = "CREATE TABLE documentos (codigo BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                             "ficherodescripcion VARCHAR(255), etiqueta VARCHAR(20) NOT NULL DEFAULT 'sin', "
                             "ficherorutafisica VARCHAR(255), ficherocontenido LONGBLOB, fechaalta DATETIME, "
                             "observacion TEXT) CHARACTER SET utf8mb4";

QByteArray valuesOf(TestDatabase& database, const QByteArray& columns, const QByteArray& name)
{
    const std::vector<Record> rows =
        database.query("SELECT CONCAT_WS('|', " + columns + ") FROM documentos WHERE ficherodescripcion = '" + name + "'");
    return rows.size() == 1 ? rows.front().front().bytes : QByteArray("rows: ") + QByteArray::number(rows.size());
}

}

void tst_TableChanges::alteredBetweenTwoRereads_data()
{
    QTest::addColumn<QByteArray>("definition");
    QTest::addColumn<QByteArray>("alter");
    // What the rows hold afterwards, besides the name and the remarks.
    QTest::addColumn<QByteArray>("otherColumns");
    QTest::addColumn<QByteArray>("edited");
    QTest::addColumn<QByteArray>("added");

    // Added first, so that every column the program knows moves one place on.
    QTest::newRow("a column added") << TestDatabase::standardTable
                                    << QByteArray("ALTER TABLE documentos ADD COLUMN estado VARCHAR(10) NOT NULL "
                                                  "DEFAULT 'activo' FIRST")
                                    << QByteArray("estado, IFNULL(ficherorutafisica, '-')")
                                    << QByteArray("activo|-") << QByteArray("activo|-");
    QTest::newRow("a column dropped") << withLabel << QByteArray("ALTER TABLE documentos DROP COLUMN etiqueta")
                                      << QByteArray("IFNULL(ficherorutafisica, '-')") << QByteArray("-")
                                      << QByteArray("-");
    // The same name again, but another column: the old values are gone.
    QTest::newRow("a column replaced") << withLabel
                                       << QByteArray("ALTER TABLE documentos DROP COLUMN etiqueta, ADD COLUMN "
                                                     "etiqueta INT NOT NULL DEFAULT 7 AFTER codigo")
                                       << QByteArray("etiqueta, IFNULL(ficherorutafisica, '-')")
                                       << QByteArray("7|-") << QByteArray("7|-");
}

void tst_TableChanges::alteredBetweenTwoRereads()
{
    QFETCH(QByteArray, definition);
    QFETCH(QByteArray, alter);
    QFETCH(QByteArray, otherColumns);
    QFETCH(QByteArray, edited);
    QFETCH(QByteArray, added);
    TableFixture fixture(3, definition);
    DocumentTable& table = fixture.table;
    table.next();
    table.refresh();
    fixture.database.exec(alter);

    QCOMPARE(errorOf([&] { table.refresh(); }), QString());
    QCOMPARE(table.tTablaficherodescripcion.asString(), QStringLiteral("fila 2"));
    QCOMPARE(table.tTablaobservacion.asString(), QStringLiteral("nota 2"));

    table.edit();
    table.tTablaficherodescripcion.setAsString(QStringLiteral("editada"));
    table.tTablaobservacion.setAsString(QStringLiteral("nota editada"));
    QCOMPARE(errorOf([&] { table.post(); }), QString());
    table.insert();
    table.tTablaficherodescripcion.setAsString(QStringLiteral("nueva"));
    table.tTablaobservacion.setAsString(QStringLiteral("nota nueva"));
    QCOMPARE(errorOf([&] { table.post(); }), QString());

    QCOMPARE(valuesOf(fixture.database, "observacion", "editada"), QByteArray("nota editada"));
    QCOMPARE(valuesOf(fixture.database, otherColumns, "editada"), edited);
    QCOMPARE(valuesOf(fixture.database, "observacion", "nueva"), QByteArray("nota nueva"));
    QCOMPARE(valuesOf(fixture.database, otherColumns, "nueva"), added);
    QCOMPARE(valuesOf(fixture.database, "observacion", "fila 1"), QByteArray("nota 1"));
    QCOMPARE(fixture.database.rowCount(), 4);
}

void tst_TableChanges::columnDroppedThatAFieldShows()
{
    TableFixture fixture(3);
    DocumentTable& table = fixture.table;
    table.next();
    table.edit();
    table.tTablaobservacion.setAsString(QStringLiteral("nunca guardada"));
    fixture.database.exec("ALTER TABLE documentos DROP COLUMN observacion, ADD COLUMN notas TEXT");

    // Storing names the column it writes, which the server no longer has.
    const QString stored = errorOf([&] { table.post(); });
    QVERIFY2(stored.startsWith(QLatin1String("SQL Error: Unknown column 'observacion'")), qPrintable(stored));
    QCOMPARE(table.state(), RecordState::Edit);
    table.cancel();
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM documentos WHERE notas IS NOT NULL"), QByteArray("0"));

    // A read notices it and says which field has lost its column.
    QCOMPARE(errorOf([&] { table.refresh(); }), QStringLiteral("Field 'observacion' not found"));
    QCOMPARE(errorOf([&] { table.last(); }), QStringLiteral("Field 'observacion' not found"));
    QCOMPARE(table.tTablaficherodescripcion.asString(), QStringLiteral("fila 2"));
    QCOMPARE(table.rowCount(), 3);
}

void tst_TableChanges::moveNoticesAChangedColumn()
{
    TableFixture fixture(3);
    DocumentTable& table = fixture.table;
    table.setWindowSize(1);
    table.first();
    const auto nameColumn = [&] { return table.columns()[size_t(table.tTablaficherodescripcion.columnIndex())]; };
    QCOMPARE(nameColumn().maxLength, 255);
    fixture.database.exec("ALTER TABLE documentos MODIFY ficherodescripcion VARCHAR(20)");

    QCOMPARE(errorOf([&] { table.next(); }), QString());
    QCOMPARE(table.tTablaficherodescripcion.asString(), QStringLiteral("fila 2"));
    QCOMPARE(nameColumn().maxLength, 20);

    // A column that no longer fits its field stops the move, and keeps the row.
    fixture.database.exec("ALTER TABLE documentos MODIFY fechaalta INT");
    QCOMPARE(errorOf([&] { table.next(); }),
             QStringLiteral("Type mismatch for field 'fechaalta', expecting: DateTime actual: Integer"));
    QCOMPARE(table.tTablaficherodescripcion.asString(), QStringLiteral("fila 2"));
}

QTEST_GUILESS_MAIN(tst_TableChanges)
#include "tst_tablechanges.moc"
