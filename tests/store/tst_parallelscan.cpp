// A text search through a large table is split into ranges of the key that
// connections of their own scan at once. The row found, and the rows a
// filtered list starts with, must be those a scan in one statement finds:
// next in key order, round the end, on either side of a range's bound, and
// the current row last. A server that refuses the extra connections gets
// the search in one statement.
#include "TableFixture.h"

#include "store/DocumentTable.h"
#include "store/ListWindow.h"

#include <QCoreApplication>
#include <QtTest>

using namespace Qt::StringLiterals;

// Runs searches and filtered lists over one table of 60000 rows and compares each result with a
// known key or with a plain ordered query. The rows are made once, with matches placed on and
// around the bounds between ranges. Each test opens its own connection and table on them, so the
// position and the workers of one test do not reach the next.
class tst_ParallelScan : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void findMeetsRowsInKeyOrder_data();
    void findMeetsRowsInKeyOrder();
    void findSplitsOverWorkers();
    void filteredListStartsWithTheFirstMatches_data();
    void filteredListStartsWithTheFirstMatches();
    void refusedWorkersLeaveOneStatement();

private:
    // Shared by all the tests, which only read its rows. The keys expected in the data functions
    // depend on that.
    std::unique_ptr<TestDatabase> database_;
};

namespace {

// Enough rows for the search to split: four ranges, bounds at 15000, 30000 and 45000.
constexpr int documents = 60000;

std::vector<int> searched(DocumentTable& table)
{
    return {table.tTablaficherodescripcion.columnIndex(), table.tTablaobservacion.columnIndex(),
            table.tTablaficherorutafisica.columnIndex()};
}

// The key is the single column codigo, passed as decimal digits.
Record keyOf(qint64 key)
{
    return {CellValue::of(QByteArray::number(key))};
}

std::vector<ColumnInfo> listColumns(DocumentTable& table)
{
    std::vector<ColumnInfo> columns;
    // Copies the table's own description of each column, in the order the list is to have them.
    for (const Field* field : {&table.tTablaficherodescripcion, &table.tTablacodigo})
        columns.push_back(table.columns()[size_t(field->columnIndex())]);
    return columns;
}

// Counts on the server, through the test's own connection. Going by database and user keeps out
// sessions that other programs have on the same server.
int sessionsOf(TestDatabase& database, const QString& user)
{
    return database
        .scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '" + database.name() + "' AND USER = '" +
                user.toUtf8() + "'")
        .toInt();
}

}

void tst_ParallelScan::initTestCase()
{
    database_ = std::make_unique<TestDatabase>(TestDatabase::standardTable, TestDatabase::History::None);
    database_->exec("INSERT INTO documentos (codigo, ficherodescripcion, observacion) "
                    "SELECT seq, CONCAT('fila ', seq), CONCAT('nota ', seq) FROM seq_1_to_" +
                    QByteArray::number(documents));
    // "marca" in the name on both sides of the first bound, in a later
    // range and near either end; "única" in the remarks of one row; "Última"
    // in the path of the last row but one; "lote" in 100 paths, over the
    // bound at 45000.
    database_->exec("UPDATE documentos SET ficherodescripcion = CONCAT('Marca ', codigo) "
                    "WHERE codigo IN (5, 15000, 15001, 35000, 59990)");
    // This row and the next are sought with the accent left out or put in: "UNICA" must find
    // "única", and "última" must find "ultima".
    database_->exec("UPDATE documentos SET observacion = 'la única' WHERE codigo = 20000");
    database_->exec("UPDATE documentos SET ficherorutafisica = 'D:\\\\ultima.pdf' WHERE codigo = 59999");
    // 30 of these keys go up to 45000 and 70 lie beyond it.
    database_->exec("UPDATE documentos SET ficherorutafisica = 'lote' WHERE codigo BETWEEN 44971 AND 45070");
    // The files' text: "raro" in three, "frecuente" in every tenth (more
    // texts than the search looks up one by one).
    database_->addTextTable();
    // A text that already exists for a key is overwritten, so each document ends with exactly the
    // text given here.
    database_->exec("INSERT INTO documentos_texto (codigo, estado, texto) SELECT codigo, 'indexado', "
                    "CONCAT('texto comun', IF(codigo IN (7, 30001, 59000), ' raro', ''), "
                    "IF(codigo % 10 = 0, ' frecuente', '')) FROM documentos "
                    "ON DUPLICATE KEY UPDATE estado = VALUES(estado), texto = VALUES(texto)");
    // The split goes by the server's estimate of the rows, made exact here.
    database_->exec("ANALYZE TABLE documentos, documentos_texto");
}

void tst_ParallelScan::cleanupTestCase()
{
    database_.reset();
}

void tst_ParallelScan::findMeetsRowsInKeyOrder_data()
{
    // A "from" of 0 stands for no starting key, and an "expected" of 0 for no match. Neither can
    // be a row, since the keys begin at 1.
    QTest::addColumn<qint64>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<bool>("inContent");

    QTest::newRow("the first, from no row") << qint64(0) << true << u"marca"_s << qint64(5) << false;
    QTest::newRow("the last, from no row") << qint64(0) << false << u"marca"_s << qint64(59990) << false;
    QTest::newRow("in the next range") << qint64(10) << true << u"marca"_s << qint64(15000) << false;
    // A range that left out its own bound would miss 15000 here and give 15001.
    QTest::newRow("on a range's bound") << qint64(14999) << true << u"marca"_s << qint64(15000) << false;
    QTest::newRow("just past a bound") << qint64(15000) << true << u"marca"_s << qint64(15001) << false;
    // Keys 15002 to 34999 have no match, so the second range comes back empty and the answer is in
    // the third.
    QTest::newRow("over a range with none") << qint64(15001) << true << u"marca"_s << qint64(35000) << false;
    QTest::newRow("round the end") << qint64(59990) << true << u"marca"_s << qint64(5) << false;
    QTest::newRow("backwards over a bound") << qint64(15001) << false << u"marca"_s << qint64(15000) << false;
    QTest::newRow("backwards into an earlier range") << qint64(35000) << false << u"marca"_s << qint64(15001) << false;
    QTest::newRow("backwards round the start") << qint64(5) << false << u"marca"_s << qint64(59990) << false;
    // This row holds the only match, so the search must go round the whole table and come back to
    // it.
    QTest::newRow("the current row last") << qint64(20000) << true << u"UNICA"_s << qint64(20000) << false;
    QTest::newRow("the current row last, backwards") << qint64(20000) << false << u"unica"_s << qint64(20000) << false;
    QTest::newRow("the current row last, on a bound, backwards")
        << qint64(15000) << false << u"marca 15000"_s << qint64(15000) << false;
    QTest::newRow("in the path, round the start") << qint64(30000) << false << u"última"_s << qint64(59999) << false;
    QTest::newRow("in no row") << qint64(100) << true << u"ninguna"_s << qint64(0) << false;
    // The words sought in content occur in no name, remark or path, so a match can come only from
    // the text table.
    QTest::newRow("in a few texts") << qint64(10) << true << u"raro"_s << qint64(30001) << true;
    QTest::newRow("in a few texts, round the end") << qint64(59000) << true << u"raro"_s << qint64(7) << true;
    QTest::newRow("in many texts") << qint64(15) << true << u"frecuente"_s << qint64(20) << true;
    // Keys 4 to 1 have no match, so the search goes on from the end, where 60000 is a multiple of
    // 10.
    QTest::newRow("in many texts, backwards round the start")
        << qint64(5) << false << u"frecuente"_s << qint64(60000) << true;
    QTest::newRow("in no text") << qint64(10) << true << u"ausente"_s << qint64(0) << true;
}

void tst_ParallelScan::findMeetsRowsInKeyOrder()
{
    QFETCH(qint64, from);
    QFETCH(bool, forward);
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QFETCH(bool, inContent);
    OpenTable open(database_->settings());
    DbConnection& connection = open.connection;
    DocumentTable& table = open.table;
    // Without a key a forward search starts where opening left the table. A backward one starts on
    // the last row, 60000, and so meets 59990 first.
    if (from > 0)
        QVERIFY(table.moveToKeyOf(keyOf(from)));
    else if (!forward)
        table.last();
    // Declared outside the condition because find() is given a pointer to it, which must stay
    // valid for the whole call. The pointer is null when only the columns are searched.
    std::optional<ContentSearch> content;
    if (inContent)
        content.emplace(text, *ContentSearch::indexedWordLength(connection));
    const bool found = table.find(text, searched(table),
                                  forward ? TextSearch::Direction::Forward : TextSearch::Direction::Backward,
                                  content ? &*content : nullptr);
    QCOMPARE(found, expected != 0);
    if (found)
        QCOMPARE(table.tTablacodigo.asString().toLongLong(), expected);
}

void tst_ParallelScan::findSplitsOverWorkers()
{
    OpenTable open(database_->settings());
    DbConnection& connection = open.connection;
    DocumentTable& table = open.table;
    const QString user = connection.settings().user;
    // Taken once the table is open, so the window's own session is already counted and only the
    // workers can add to the number.
    const int before = sessionsOf(*database_, user);
    QVERIFY(table.find(u"marca"_s, searched(table), TextSearch::Direction::Forward));
    // The workers stay connected for the next search.
    QCOMPARE(sessionsOf(*database_, user), before + ParallelScan::workerCount);
    QVERIFY(table.find(u"marca"_s, searched(table), TextSearch::Direction::Forward));
    // The first search stopped on 5, so the second goes on to 15000.
    QCOMPARE(table.tTablacodigo.asString(), u"15000"_s);
    QCOMPARE(sessionsOf(*database_, user), before + ParallelScan::workerCount);
}

void tst_ParallelScan::filteredListStartsWithTheFirstMatches_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QByteArray>("condition");
    QTest::addColumn<bool>("inContent");

    QTest::newRow("rows in every range") << u"marca"_s << QByteArray("ficherodescripcion LIKE 'marca%'") << false;
    // Matches 1, 10 to 19 and 100 to 199, among others. The first 50 are 1, 10 to 19 and 100 to
    // 138, far from any bound.
    QTest::newRow("more than a window in the first range")
        << u"fila 1"_s << QByteArray("ficherodescripcion LIKE '%fila 1%'") << false;
    // The first 50 are 44971 to 45020: 30 up to the bound and 20 from the range after it, which
    // must be joined in key order.
    QTest::newRow("more than a window over a bound, none in the first ranges")
        << u"lote"_s << QByteArray("ficherorutafisica = 'lote'") << false;
    QTest::newRow("none") << u"ninguna"_s << QByteArray("FALSE") << false;
    QTest::newRow("in a few texts") << u"raro"_s << QByteArray("codigo IN (7, 30001, 59000)") << true;
    QTest::newRow("in many texts") << u"frecuente"_s << QByteArray("codigo % 10 = 0") << true;
}

void tst_ParallelScan::filteredListStartsWithTheFirstMatches()
{
    QFETCH(QString, filter);
    QFETCH(QByteArray, condition);
    QFETCH(bool, inContent);
    constexpr int window = 50;
    OpenTable open(database_->settings());
    DbConnection& connection = open.connection;
    DocumentTable& table = open.table;
    ListWindow list(connection, table.tableName(), listColumns(table), window);
    // With no word length given, the filter looks at the name and the path alone.
    list.setFilter(filter, {table.tTablaficherodescripcion.fieldName(), table.tTablaficherorutafisica.fieldName()},
                   inContent ? ContentSearch::indexedWordLength(connection) : std::nullopt);
    list.reset();
    QStringList shown;
    // The list may hold more rows than one window, so the loop stops at 50, the number the query
    // below asks for.
    for (int i = 0; i < list.heldCount() && i < window; ++i)
        shown << QString::fromUtf8(list.keyOf(*list.row(i)).front().bytes);
    // One ordered statement gives the reference. Its condition is written apart from the filter,
    // so a fault in the search cannot hide in both.
    QStringList expected;
    for (const Record& row : database_->query("SELECT codigo FROM documentos WHERE " + condition +
                                              " ORDER BY codigo LIMIT " + QByteArray::number(window)))
        expected << QString::fromUtf8(row.front().bytes);
    QCOMPARE(shown, expected);
}

void tst_ParallelScan::refusedWorkersLeaveOneStatement()
{
    // An account that may hold two sessions: the window's and one worker.
    const QByteArray name = "dossava_pscan_" + QByteArray::number(QCoreApplication::applicationPid());
    // The server may see a local client under either host name, and each counts as a separate
    // account.
    for (const char* host : {"localhost", "127.0.0.1"}) {
        const QByteArray account = "'" + name + "'@'" + host + "'";
        // The limit is put on the account, so the server itself turns away the further sessions.
        database_->exec("CREATE USER " + account + " IDENTIFIED BY 'clave' WITH MAX_USER_CONNECTIONS 2");
        database_->exec("GRANT SELECT ON `" + database_->name() + "`.* TO " + account);
    }
    // Runs on every way out, a failed check included. It is declared before the table is opened,
    // so that connection is closed by the time the accounts are dropped.
    const auto dropAccount = qScopeGuard([&] {
        for (const char* host : {"localhost", "127.0.0.1"})
            database_->exec("DROP USER IF EXISTS '" + name + "'@'" + host + "'");
    });
    ConnectionSettings limited = database_->settings();
    limited.user = QString::fromUtf8(name);
    limited.password = u"clave"_s;
    OpenTable open(limited);
    DbConnection& connection = open.connection;
    DocumentTable& table = open.table;
    QVERIFY(table.moveToKeyOf(keyOf(40000)));
    // From 40000 the next match is 59990. The second search starts there and goes round the end to
    // 5.
    for (const qint64 expected : {59990, 5}) {
        QVERIFY(table.find(u"marca"_s, searched(table), TextSearch::Direction::Forward));
        QCOMPARE(table.tTablacodigo.asString().toLongLong(), expected);
    }
    ListWindow list(connection, table.tableName(), listColumns(table), 10);
    list.setFilter(u"marca"_s, {table.tTablaficherodescripcion.fieldName()});
    list.reset();
    // All five matches fit in a window of 10, so none may be lost with the refused workers.
    QCOMPARE(list.heldCount(), 5);
    // Only the window's session is left: no worker holds one.
    QTRY_COMPARE(sessionsOf(*database_, QString::fromUtf8(name)), 1);
}

QTEST_GUILESS_MAIN(tst_ParallelScan)
#include "tst_parallelscan.moc"
