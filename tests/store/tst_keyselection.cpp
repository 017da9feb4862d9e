// A list's selection held by key: spans of keys from its gestures, what
// they select, and the condition the server reads the same rows by.
#include "TestDatabase.h"

#include "store/DbConnection.h"
#include "store/KeySelection.h"
#include "store/PreparedStatement.h"

#include <QtTest>

// Builds selections from lists of gestures and checks each result twice: in memory, by asking
// contains() for the keys 1 to 10, and on a server, by reading a table filled with those keys
// through condition(). Both answers must equal the same expected list, so the client and the SQL
// cannot drift apart. Gestures go in one after another, and a later one overrides an earlier one
// where they overlap. A separate test without a server covers how the bounds are compared.
class tst_KeySelection : public QObject {
    Q_OBJECT

private slots:
    void gestures_data();
    void gestures();
    void keysCompareAsNumbers();
};

namespace {

// One gesture: the keys from `low` to `high` (0: that end of the table).
struct Gesture {
    // 0 becomes an empty record through key(), which apply() takes as an open end, so {0, 3}
    // selects 1 to 3 and {8, 0} selects 8 to 10.
    int low;
    int high;
    bool selected;
    // True makes this gesture replace the one before it instead of adding to it: 3 to 8 followed
    // by a continuing 3 to 5 leaves only 3, 4 and 5.
    bool continuesLast;
};

Record key(int value)
{
    return value == 0 ? Record() : Record{CellValue::of(QByteArray::number(value))};
}

// The name must be that of the key column in documentos, because condition() is placed in a query
// on that table. The integer kind matters to keysCompareAsNumbers().
std::vector<ColumnInfo> keyedColumns()
{
    ColumnInfo codigo;
    codigo.name = QStringLiteral("codigo");
    codigo.kind = ColumnKind::LargeInt;
    codigo.isPrimaryKey = true;
    return {codigo};
}

}

// Lets QTest carry the gestures in a data column. The macro specializes a Qt template, so it has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(std::vector<Gesture>)

void tst_KeySelection::gestures_data()
{
    QTest::addColumn<std::vector<Gesture>>("gestures");
    QTest::addColumn<QList<int>>("selected");
    QTest::newRow("nothing") << std::vector<Gesture>{} << QList<int>{};
    QTest::newRow("one entry") << std::vector<Gesture>{{4, 4, true, false}} << QList<int>{4};
    QTest::newRow("every entry") << std::vector<Gesture>{{0, 0, true, false}} << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("ctrl-clicks") << std::vector<Gesture>{{2, 2, true, false}, {5, 5, true, false}, {9, 9, true, false}}
                                 << QList<int>{2, 5, 9};
    QTest::newRow("range from the start") << std::vector<Gesture>{{0, 3, true, false}} << QList<int>{1, 2, 3};
    QTest::newRow("range to the end") << std::vector<Gesture>{{8, 0, true, false}} << QList<int>{8, 9, 10};
    QTest::newRow("every entry but two")
        << std::vector<Gesture>{{0, 0, true, false}, {3, 3, false, false}, {7, 7, false, false}}
        << QList<int>{1, 2, 4, 5, 6, 8, 9, 10};
    // 2 to 8 without 4 to 6 leaves 2, 3, 7 and 8; the last gesture then puts back 5 alone.
    QTest::newRow("left out, then selected again")
        << std::vector<Gesture>{{2, 8, true, false}, {4, 6, false, false}, {5, 5, true, false}}
        << QList<int>{2, 3, 5, 7, 8};
    // Mayús-click extends from the same anchor: the wider range replaces the narrower.
    QTest::newRow("range extended, then narrowed")
        << std::vector<Gesture>{{3, 3, true, false}, {3, 8, true, true}, {3, 5, true, true}} << QList<int>{3, 4, 5};
    QTest::newRow("a new range keeps the earlier ones")
        << std::vector<Gesture>{{1, 2, true, false}, {6, 7, true, false}, {6, 9, true, true}}
        << QList<int>{1, 2, 6, 7, 8, 9};
    // Leaving out 3 while nothing is selected must not linger as an exclusion: the later 2 to 4
    // still includes it.
    QTest::newRow("left out before anything was selected")
        << std::vector<Gesture>{{3, 3, false, false}, {2, 4, true, false}} << QList<int>{2, 3, 4};
}

void tst_KeySelection::gestures()
{
    QFETCH(std::vector<Gesture>, gestures);
    QFETCH(QList<int>, selected);
    const std::vector<ColumnInfo> columns = keyedColumns();
    KeySelection selection(columns);
    for (const Gesture& gesture : gestures)
        selection.apply({{key(gesture.low), key(gesture.high), gesture.selected}}, gesture.continuesLast);

    QList<int> contained;
    // Keys are tried in ascending order and QCOMPARE on lists is sensitive to order, so the
    // expected lists must be ascending too.
    for (int code = 1; code <= 10; ++code)
        if (selection.contains(key(code)))
            contained << code;
    QCOMPARE(contained, selected);
    QCOMPARE(selection.isEmpty(), selected.isEmpty());

    // The server reads exactly those rows by the condition.
    TestDatabase database;
    // seq_1_to_10 is a virtual table of MariaDB's Sequence engine, so the test server must offer
    // it.
    database.exec("INSERT INTO documentos (codigo) SELECT seq FROM seq_1_to_10");
    std::vector<SqlParameter> parameters;
    // condition() also fills in the values to bind, so it must run before execute(). With no
    // gestures it must still be valid SQL, matching no row.
    const QByteArray condition = selection.condition(parameters);
    DbConnection connection;
    connection.settings() = database.settings();
    connection.open();
    PreparedStatement statement(connection.handle(),
                                "SELECT codigo FROM documentos WHERE " + condition + " ORDER BY codigo");
    statement.execute(parameters);
    QList<int> read;
    for (const Record& found : statement.fetchAll())
        read << found.front().bytes.toInt();
    QCOMPARE(read, selected);
}

void tst_KeySelection::keysCompareAsNumbers()
{
    // 9 before 10, and a value past a signed BIGINT after every other.
    const std::vector<ColumnInfo> columns = keyedColumns();
    KeySelection selection(columns);
    // Compared as text, "10" would sort before "9" and the span would hold nothing.
    selection.apply({{key(9), key(10), true}}, false);
    QVERIFY(selection.contains(key(10)));
    QVERIFY(!selection.contains(key(100)));
    // The lower bound is 2^63, one more than a signed 64-bit integer holds, and the upper end is
    // open. If it wrapped to a negative number, 11 would fall inside this span; it is also just
    // outside 9 to 10.
    selection.apply({{Record{CellValue::of("9223372036854775808")}, {}, true}}, false);
    QVERIFY(selection.contains(Record{CellValue::of("18446744073709551615")}));
    QVERIFY(!selection.contains(key(11)));
}

QTEST_GUILESS_MAIN(tst_KeySelection)
#include "tst_keyselection.moc"
