// The record engine over a table other than the documents: what it reads,
// keeps on the server and finds again comes from the schema it is given.
#include "TestDatabase.h"

#include "store/RecordTable.h"

#include <QtTest>

class tst_RecordTable : public QObject {
    Q_OBJECT

private slots:
    void refreshFindsTheRecordByTheSchemasKey_data();
    void refreshFindsTheRecordByTheSchemasKey();
    void largeObjectsStayWhereTheSchemaSays_data();
    void largeObjectsStayWhereTheSchemaSays();
    void textIsCutWhereTheSchemaOrTheColumnSays_data();
    void textIsCutWhereTheSchemaOrTheColumnSays();
};

namespace {

// `notas` has a key and a large object of its own the schemas below never
// name, so the engine cannot lean on either.
const QByteArray notas = "CREATE TABLE notas (id INT AUTO_INCREMENT PRIMARY KEY, nombre VARCHAR(20), texto TEXT, "
                         "adjunto LONGBLOB) CHARACTER SET utf8mb4";

TableSchema notasSchema(bool nombreRelocates, bool textoStaysOnServer, int nombreMaxLength)
{
    return {QStringLiteral("notas"),
            {{.name = QStringLiteral("nombre"), .kind = ColumnKind::String, .relocates = nombreRelocates,
              .maxLength = nombreMaxLength},
             {.name = QStringLiteral("texto"), .kind = ColumnKind::Memo, .staysOnServer = textoStaysOnServer}}};
}

struct Fixture {
    Fixture(bool nombreRelocates, bool textoStaysOnServer, int nombreMaxLength = 0)
        : database(notas), table(connection, notasSchema(nombreRelocates, textoStaysOnServer, nombreMaxLength))
    {
        database.exec("INSERT INTO notas (nombre, texto, adjunto) VALUES ('a', 'nota a', 'x'), ('b', 'nota b', 'y'), "
                      "('c', 'nota c', 'z')");
        connection.settings() = database.settings();
        table.open();
    }

    int column(const char* name) const
    {
        for (size_t i = 0; i < table.columns().size(); ++i)
            if (table.columns()[i].name == QLatin1String(name))
                return int(i);
        return -1;
    }

    TestDatabase database;
    DbConnection connection;
    RecordTable table;
};

}

void tst_RecordTable::refreshFindsTheRecordByTheSchemasKey_data()
{
    QTest::addColumn<bool>("nombreRelocates");
    QTest::addColumn<QString>("afterRefresh");
    QTest::newRow("by nombre") << true << "b";
    // No field finds it again: the first row becomes the current one.
    QTest::newRow("no key field") << false << "antes";
}

void tst_RecordTable::refreshFindsTheRecordByTheSchemasKey()
{
    QFETCH(bool, nombreRelocates);
    QFETCH(QString, afterRefresh);
    Fixture fixture(nombreRelocates, false);
    fixture.table.next();
    QCOMPARE(fixture.table.field(0).asString(), QStringLiteral("b"));
    // A row ahead of it, added by someone else, moves it down one place.
    fixture.database.exec("INSERT INTO notas (id, nombre) VALUES (-1, 'antes')");
    fixture.table.refresh();
    QCOMPARE(fixture.table.field(0).asString(), afterRefresh);
}

void tst_RecordTable::largeObjectsStayWhereTheSchemaSays_data()
{
    QTest::addColumn<bool>("textoStaysOnServer");
    QTest::newRow("texto read whole") << false;
    QTest::newRow("texto on the server") << true;
}

void tst_RecordTable::largeObjectsStayWhereTheSchemaSays()
{
    QFETCH(bool, textoStaysOnServer);
    Fixture fixture(false, textoStaysOnServer);
    const Record& row = fixture.table.rows().front();
    QCOMPARE(row[size_t(fixture.column("texto"))].onServer, textoStaysOnServer);
    QVERIFY(row[size_t(fixture.column("adjunto"))].onServer);
    QCOMPARE(fixture.table.field(1).asString(), QStringLiteral("nota a"));
    QCOMPARE(fixture.table.findField(QStringLiteral("adjunto")), nullptr);
    QCOMPARE(fixture.table.findField(QStringLiteral("id")), nullptr);
}

void tst_RecordTable::textIsCutWhereTheSchemaOrTheColumnSays_data()
{
    QTest::addColumn<int>("schemaMaxLength");
    QTest::addColumn<int>("cutAt");
    QTest::newRow("schema says 5") << 5 << 5;
    // VARCHAR(20) in utf8mb4: the server counts its length in bytes, four a character.
    QTest::newRow("schema silent: the column's 20") << 0 << 20;
}

void tst_RecordTable::textIsCutWhereTheSchemaOrTheColumnSays()
{
    QFETCH(int, schemaMaxLength);
    QFETCH(int, cutAt);
    Fixture fixture(false, false, schemaMaxLength);
    Field& nombre = fixture.table.field(0);
    QCOMPARE(nombre.maxLength(), cutAt);
    fixture.table.edit();
    nombre.setAsString(QString(30, QChar(u'ñ')));
    fixture.table.post();
    QCOMPARE(nombre.asString(), QString(cutAt, QChar(u'ñ')));
    QCOMPARE(fixture.database.scalar("SELECT CHAR_LENGTH(nombre) FROM notas WHERE nombre LIKE 'ñ%'"),
             QByteArray::number(cutAt));
}

QTEST_GUILESS_MAIN(tst_RecordTable)
#include "tst_recordtable.moc"
