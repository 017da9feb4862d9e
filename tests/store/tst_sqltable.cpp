// What every statement a table builds must hold, whatever the shape of the
// table: a value bound for each placeholder, in a name the server cannot
// misread, and never a large object left on the server named by a read.
// No server: the statements are only built.
#include "store/DbConnection.h"
#include "store/SqlTable.h"

#include <QtTest>

#include <functional>

// Builds SQL statements from two lists of builders, reads() and changes(), over made-up table
// shapes, and inspects their text and values. Each data row carries the name of a shape and a
// Build function. built() turns the shape into a SqlTable on a connection that is not opened, and
// hands the function a row as read and the same row changed. Placeholders are counted for both
// lists, while the ban on naming the file column covers the reads alone. A builder added to either
// list is tested on the shapes that suit it with no further code.
class tst_SqlTable : public QObject {
    Q_OBJECT

private slots:
    void everyPlaceholderHasItsValue_data();
    void everyPlaceholderHasItsValue();
    void readsNeverNameAValueLeftOnTheServer_data();
    void readsNeverNameAValueLeftOnTheServer();
    void namesAreQuoted();
};

namespace {

// Only a LargeInt key counts as generated. So `codigo` is AUTO_INCREMENT, while `serie`, an
// Integer key, is not, and the two-column key has no generated part.
ColumnInfo column(const char* name, ColumnKind kind, bool key = false, bool staysOnServer = false)
{
    ColumnInfo info;
    info.name = QString::fromUtf8(name);
    info.kind = kind;
    info.isPrimaryKey = key;
    info.isAutoIncrement = key && kind == ColumnKind::LargeInt;
    info.staysOnServer = staysOnServer;
    return info;
}

// The shapes of table the program reads: the catalogue's own (a generated
// key, a file left on the server), a key of two columns, and none.
std::vector<ColumnInfo> columnsOf(const QString& shape)
{
    // Any name other than the two tested here gives the table without a key. Each shape ends with
    // `fichero`, because built() replaces the last cell with the new file.
    if (shape == "generated key")
        return {column("codigo", ColumnKind::LargeInt, true), column("nombre", ColumnKind::String),
                column("fichero", ColumnKind::Blob, false, true)};
    if (shape == "two-column key")
        return {column("serie", ColumnKind::Integer, true), column("clave", ColumnKind::String, true),
                column("nota", ColumnKind::Memo), column("fichero", ColumnKind::Blob, false, true)};
    return {column("nombre", ColumnKind::String), column("dato", ColumnKind::Bytes),
            column("fichero", ColumnKind::Blob, false, true)};
}

// Each value is the column's name plus the text, "nombre1" and "nombre2" for example, so the rows
// made with "1" and "2" differ in each cell that holds a value.
Record rowOf(const std::vector<ColumnInfo>& columns, const QByteArray& text)
{
    Record row;
    for (const ColumnInfo& info : columns)
        row.push_back(info.staysOnServer ? CellValue::keptOnServer() : CellValue::of(info.name.toUtf8() + text));
    return row;
}

using Build = std::function<SqlStatement(const SqlTable&, const Record& original, const Record& changed)>;

struct Builder {
    const char* name;
    // Reads in key order, and the find command, are for a table with a primary key.
    bool needsKey;
    Build build;
};

SqlStatement keysetRead(const SqlTable& table, const Record& original, bool around)
{
    // The condition and the expression hold one placeholder each, so a half that wrote either
    // piece without its value would upset the count.
    const SqlTable::KeysetSelection selection{"nombre <> ?", {{CellValue::of("x"), false}}, "CONCAT(?, 1)",
                                              {{CellValue::of("y"), false}}};
    const Record key = table.keyOrder().keyOf(original);
    SqlStatement statement;
    const QByteArray from = table.selectInKeyOrder(selection, {">=", &key, false, 5}, statement.values, "0");
    if (!around) {
        statement.text = from;
        return statement;
    }
    // Both halves share statement.values, and values are bound by position, so the halves are
    // built in the order in which the union lists them.
    const QByteArray back = table.selectInKeyOrder(selection, {"<", &key, true, 5}, statement.values, "1");
    statement.text = table.unionInKeyOrder({from, back});
    return statement;
}

// With neither operator nor key, the two selects start from the ends of the key order, the flag
// turning the second one round as it does for "<" in keysetRead.
SqlStatement listEnds(const SqlTable& table)
{
    const SqlTable::KeysetSelection selection;
    SqlStatement statement;
    const QByteArray estimate = table.estimatedRowCount(statement.values);
    SqlStatement condition{"nombre = ?", {{CellValue::of("z"), false}}};
    const QByteArray counted = table.countWhileFewer(50000, condition, statement.values);
    // A braced list is evaluated from left to right, so the values of part "0" are added before
    // those of part "1".
    const QByteArrayList parts{table.selectInKeyOrder(selection, {nullptr, nullptr, false, 3}, statement.values, "0"),
                               table.selectInKeyOrder(selection, {nullptr, nullptr, true, 3}, statement.values, "1")};
    statement.text = table.unionByPart(parts, {estimate, counted});
    return statement;
}

SqlStatement search(const SqlTable& table, const Record& original)
{
    SqlStatement statement;
    const QByteArray matches = SqlTable::containsCondition({{QStringLiteral("nombre"), ColumnKind::String}}, "a%_!", statement.values);
    // The condition's text goes into both look-ups, so its values are needed twice. They are
    // copied now, while the list holds nothing else; after the first look-up it would contain key
    // values as well.
    std::vector<SqlParameter> patterns = statement.values;
    const Record key = table.keyOrder().keyOf(original);
    const QByteArray first =
        table.firstWhere(table.keyOrder().keyColumnList(), matches, ">", &key, false, statement.values);
    // The second look-up repeats the condition, so its pattern values go in after everything the
    // first one bound and before its own key.
    statement.values.insert(statement.values.end(), patterns.begin(), patterns.end());
    const QByteArray second = table.firstWhere(table.keyOrder().keyColumnList(), matches, "<=", &key, false,
                                               statement.values);
    statement.text = table.selectByKeyOf(first, second);
    return statement;
}

SqlStatement readBack(const SqlTable& table, const Record& sent)
{
    Record located = sent;
    SqlStatement statement;
    statement.text = table.selectFrom(table.readColumnList()) + table.insertedRowMatch(located, 7, statement.values);
    return statement;
}

// For "held either" the file differs between the two rows, so comparableColumns() has to leave it
// out of the comparison or the statement would name it.
const std::vector<Builder>& reads()
{
    static const std::vector<Builder> builders{
        {"keyset read", true,
         [](const SqlTable& t, const Record& o, const Record&) { return keysetRead(t, o, false); }},
        {"rows around a key", true,
         [](const SqlTable& t, const Record& o, const Record&) { return keysetRead(t, o, true); }},
        {"both ends and the count", true, [](const SqlTable& t, const Record&, const Record&) { return listEnds(t); }},
        {"find", true, [](const SqlTable& t, const Record& o, const Record&) { return search(t, o); }},
        {"every row", false,
         [](const SqlTable& t, const Record&, const Record&) { return SqlStatement{t.selectEveryRow(), {}}; }},
        {"read back", false, [](const SqlTable& t, const Record&, const Record& c) { return readBack(t, c); }},
        {"held either", false, [](const SqlTable& t, const Record& o, const Record& c) {
             return t.holdsEither(o, c, t.comparableColumns(o, SqlTable::changedColumns(o, c)));
         }},
    };
    return builders;
}

// Kept apart from reads() because a change may have to name the file: the changed row carries new
// bytes for it. The update appears once for each guard, as a guard can alter the conditions and
// with them the number of placeholders.
const std::vector<Builder>& changes()
{
    static const std::vector<Builder> builders{
        {"value of a row", false, [](const SqlTable& t, const Record& o, const Record&) { return t.valueOfRow(0, o); }},
        {"size of a row", false, [](const SqlTable& t, const Record& o, const Record&) { return t.sizeOfRow(0, o); }},
        {"insert", false, [](const SqlTable& t, const Record&, const Record& c) { return t.insert(c); }},
        {"insert returning", false,
         [](const SqlTable& t, const Record&, const Record& c) { return t.insert(c, {0, 1}); }},
        {"update", false, [](const SqlTable& t, const Record& o, const Record& c) {
             return t.update(o, c, SqlTable::Guard::None);
         }},
        {"update as read", false, [](const SqlTable& t, const Record& o, const Record& c) {
             return t.update(o, c, SqlTable::Guard::AsRead);
         }},
        {"update as read or as new", false, [](const SqlTable& t, const Record& o, const Record& c) {
             return t.update(o, c, SqlTable::Guard::AsReadOrAsNew);
         }},
        {"delete", false, [](const SqlTable& t, const Record& o, const Record&) { return t.remove(o); }},
    };
    return builders;
}

void addRows(const std::vector<Builder>& builders)
{
    // Builders that need a key get no row for "no key". That leaves 7 + 7 + 3 = 17 rows for
    // reads() and 8 in each of three shapes, 24, for changes().
    for (const char* shape : {"generated key", "two-column key", "no key"})
        for (const Builder& builder : builders)
            if (!builder.needsKey || QByteArray(shape) != "no key")
                QTest::addRow("%s, %s", shape, builder.name) << QString::fromLatin1(shape) << builder.build;
}

// The statement `build` makes on a table of that shape, for a row read and
// the same row changed: every value read differs, and the file is a new one.
SqlStatement built(const QString& shape, const Build& build)
{
    DbConnection unopened;
    const std::vector<ColumnInfo> columns = columnsOf(shape);
    const SqlTable table(unopened, QStringLiteral("tabla"), columns);
    Record changed = rowOf(columns, "2");
    // rowOf() marks the file as kept on the server; real bytes here give inserts and updates a
    // file to store.
    changed.back() = CellValue::of("bytes");
    return build(table, rowOf(columns, "1"), changed);
}

}

// The macro specializes a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Build)

void tst_SqlTable::everyPlaceholderHasItsValue_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<Build>("build");
    addRows(reads());
    addRows(changes());
}

void tst_SqlTable::everyPlaceholderHasItsValue()
{
    QFETCH(QString, shape);
    QFETCH(Build, build);
    const SqlStatement statement = built(shape, build);
    // This counts each question mark in the text, so a builder must pass one that is data as a
    // value and not write it into the SQL.
    QCOMPARE(statement.text.count('?'), qsizetype(statement.values.size()));
}

void tst_SqlTable::readsNeverNameAValueLeftOnTheServer_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<Build>("build");
    addRows(reads());
}

void tst_SqlTable::readsNeverNameAValueLeftOnTheServer()
{
    // Naming such a column in any expression, even IS NULL, makes InnoDB
    // read every stored value.
    QFETCH(QString, shape);
    QFETCH(Build, build);
    const SqlStatement statement = built(shape, build);
    QVERIFY2(!statement.text.contains("`fichero`"), statement.text.constData());
}

void tst_SqlTable::namesAreQuoted()
{
    // A backquote in a name the server reported cannot end the name early.
    DbConnection unopened;
    const std::vector<ColumnInfo> columns{column("co`digo", ColumnKind::LargeInt, true),
                                          column("nombre", ColumnKind::String)};
    const SqlTable table(unopened, QStringLiteral("ta`bla"), columns);
    QCOMPARE(table.quotedName(), QByteArray("`ta``bla`"));
    // The whole row is passed, yet only the key is expected in the condition: with a primary key,
    // `nombre` plays no part in finding the row.
    const SqlStatement removal = table.remove(rowOf(columns, "1"));
    QCOMPARE(removal.text, QByteArray("DELETE FROM `ta``bla` WHERE `co``digo` = ?"));
}

QTEST_GUILESS_MAIN(tst_SqlTable)
#include "tst_sqltable.moc"
