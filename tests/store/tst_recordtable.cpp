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
};

namespace {

// `notas` has a key and a large object of its own the schemas below never
// name, so the engine cannot lean on either.
const QByteArray notas = "CREATE TABLE notas (id INT AUTO_INCREMENT PRIMARY KEY, nombre VARCHAR(20), texto TEXT, "
                         "adjunto LONGBLOB) CHARACTER SET utf8mb4";

TableSchema notasSchema(bool nombreRelocates, bool textoStaysOnServer)
{
    return {QStringLiteral("notas"),
            {{QStringLiteral("nombre"), ColumnKind::String, nombreRelocates, false},
             {QStringLiteral("texto"), ColumnKind::Memo, false, textoStaysOnServer}}};
}

struct Fixture {
    Fixture(bool nombreRelocates, bool textoStaysOnServer)
        : database(notas), table(connection, notasSchema(nombreRelocates, textoStaysOnServer))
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

QTEST_GUILESS_MAIN(tst_RecordTable)
#include "tst_recordtable.moc"
