// The history the server keeps of `documentos` (scripts/historial.sql): who
// made each change, which bytes it keeps, the versions it gives back, a
// deleted entry put back, what a program account may do to it, and the
// script run again. The Galera cases run against the cluster of
// `scripts/test --galera` and are skipped without it.
#include "ServerWithoutTls.h"
#include "TableFixture.h"
#include "TestServer.h"

#include "store/DocumentHistory.h"
#include "store/VersionFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QSysInfo>
#include <QThread>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Changes `documentos` both through the program's DocumentTable and through plain SQL, then checks
// what the triggers wrote to `documentos_historial` and what DocumentHistory makes of it. Tests
// build a database of their own, so one may change or delete whatever it likes without touching
// the next. The recorded rows are read either raw, through newestHistoryRow() and historyRows(),
// or through list windows that everyRow() flattens; the rows of those windows are what version()
// and recover() are then called with. Expected authors come from desktopAuthor() and expected
// logins from sessionUser(), so the checks hold on whatever computer they run.
class tst_History : public QObject {
    Q_OBJECT

private slots:
    void everyChangeIsRecordedWithItsWho_data();
    void everyChangeIsRecordedWithItsWho();
    void fileBytesAreKeptOnlyWhenTheFileChanged_data();
    void fileBytesAreKeptOnlyWhenTheFileChanged();
    void historyHoldsTheCataloguesOwnBytes();
    void versionsGiveBackEveryStateOfAnEntry();
    void listsAreReadByKeyWindowsWithoutFiles();
    void deletedEntryIsRecoveredByteExact_data();
    void deletedEntryIsRecoveredByteExact();
    void programAccountCannotAlterHistory();
    void scriptRunsAgainBesideOtherTriggers();
    void scriptRunsOnAServerWithBinaryLogging();
    void catalogueWithoutHistoryKeepsNone();
    void changeThroughOneNodeShowsInHistoryOfAnother();
    void entryDeletedThroughOneNodeIsRecoveredThroughAnother();
};

namespace {

// "usuario@equipo" as the program names the person at this computer.
QByteArray desktopAuthor()
{
    // The name comes from the password database for the effective user id, not from an environment
    // variable. An id with no account there gives a null pointer, and the author is then "@equipo"
    // with nothing before the sign.
    const passwd* account = getpwuid(geteuid());
    return QByteArray(account ? account->pw_name : "") + '@' + QSysInfo::machineHostName().toUtf8();
}

// USER() is the login and host the client came with, whereas CURRENT_USER() would be the account
// matched, and inside a trigger the trigger's definer. The text is copied into the QByteArray
// before the result handle frees the row.
QByteArray sessionUser(DbConnection& connection)
{
    MysqlResultHandle result = connection.selectAll("SELECT USER()");
    return mysql_fetch_row(result.get())[0];
}

// A file no text conversion leaves alone, `size` bytes long.
QByteArray fileOf(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Neighbouring bytes differ by 7, and the pattern shifts by one every 251 bytes, so blocks
    // that get swapped or repeated show up. With seed 3 the first bytes are 3, 10, 17; byte 18 is
    // 129, above ASCII, and byte 219 is 3 + 1533 = 1536, which wraps to a NUL.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7 + i / 251);
    return bytes;
}

// Two hex digits a byte carry quotes, backslashes and NULs through the SQL text without escaping:
// "Ca" becomes X'4361'. The statement is therefore a little over twice the size of the file, and
// the server's packet limit has to allow for that.
QByteArray hexLiteral(const QByteArray& bytes)
{
    return "X'" + bytes.toHex() + "'";
}

// The history's newest row, the columns named, joined by "|" ("NULL" for none).
QByteArray newestHistoryRow(TestDatabase& database, const QByteArray& columns)
{
    // CONCAT_WS leaves out a NULL argument together with its separator, so a caller that needs to
    // see the NULL, or needs the later columns to keep their place, wraps the column in IFNULL.
    // The newest row is the one with the highest id, whatever its `momento` says.
    return database.scalar("SELECT CONCAT_WS('|', " + columns +
                           ") FROM documentos_historial ORDER BY id DESC LIMIT 1");
}

// Tests take this count before and after a change and compare the two, because the rows a fixture
// starts with may already have left records of their own.
int historyRows(TestDatabase& database)
{
    return database.scalar("SELECT COUNT(*) FROM documentos_historial").toInt();
}

// The rows of a list window, read from end to end a window at a time.
std::vector<Record> everyRow(ListWindow& window)
{
    // Starting afresh lets the same window be read a second time and show the list as it has
    // become, which the recovery test relies on to see the entry gone.
    window.reset();
    std::vector<Record> rows;
    for (int i = 0; i < window.count(); ++i) {
        // The row is asked for before it is fetched, and copied, since the pointer belongs to the
        // window. A row that does not come is left out, so callers compare the size of the result
        // before they use its elements.
        window.ensure(i, i);
        if (const Record* row = window.row(i))
            rows.push_back(*row);
    }
    return rows;
}

// An account of its own on the test server, with the rights given to it,
// dropped with the fixture.
struct Account {
    // Accounts belong to the whole server and not to the test's database, so the process id in the
    // name keeps two test runs on one server apart.
    Account(TestDatabase& database, const QByteArrayList& grants)
        : database(database), name("dossava_prog_" + QByteArray::number(QCoreApplication::applicationPid()))
    {
        for (const char* host : {"localhost", "127.0.0.1"}) {
            const QByteArray account = "'" + name + "'@'" + host + "'";
            database.exec("CREATE USER " + account + " IDENTIFIED BY 'clave'");
            for (const QByteArray& grant : grants)
                database.exec("GRANT " + grant + " TO " + account);
        }
    }
    ~Account()
    {
        for (const char* host : {"localhost", "127.0.0.1"})
            database.exec("DROP USER IF EXISTS '" + name + "'@'" + host + "'");
    }
    // Same server and database as the fixture's own connection; just the login differs. The
    // password has to be the one the constructor gave the account.
    ConnectionSettings settings() const
    {
        ConnectionSettings settings = database.settings();
        settings.user = QString::fromUtf8(name);
        settings.password = u"clave"_s;
        return settings;
    }

    // A reference, used again by the destructor to drop the accounts: the database must outlive
    // this object, so an Account is declared after its fixture.
    TestDatabase& database;
    QByteArray name;
};

// Node 3 stands for the whole cluster here: without one there is no port for it, and the text is
// empty.
bool clusterRunning()
{
    return !TestServer::galeraNodePort(3).isEmpty();
}

// The program's table on node `node` of the cluster.
struct NodeView {
    // Returns with the table open on the node asked for. The settings are those of the test's
    // database with the port replaced, so the database name is the same on all nodes.
    NodeView(const TestDatabase& database, int node)
    {
        connection.settings() = database.settings();
        connection.settings().port = TestServer::galeraNodePort(node).toInt();
        // Another node applies node 1's writes moments after node 1 has
        // committed them: until then it may not know the test's database.
        QDeadlineTimer deadline(10000);
        for (;;) {
            try {
                table.open();
                return;
            } catch (const DossavaError&) {
                // After ten seconds the last error goes on to the test as it came, so a real fault
                // is reported in its own words and not as a time-out.
                if (deadline.hasExpired())
                    throw;
                // Closed before the next try, so that it begins with a new connection and not with
                // whatever state the failed opening left.
                connection.close();
                QThread::msleep(100);
            }
        }
    }

    // Declared before the table, which is built on it: members are destroyed in reverse order, so
    // the table goes while its connection still exists.
    DbConnection connection;
    DocumentTable table{connection};
};

}

void tst_History::everyChangeIsRecordedWithItsWho_data()
{
    // The same three changes are made twice, by the program and by a plain SQL session. Kind and
    // old values must come out alike; who made the change is where the two differ.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("byProgram");
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QByteArray>("columnsAndOldValues");

    QTest::newRow("program adds") << u"add"_s << true << "alta"_ba << ""_ba;
    QTest::newRow("program changes") << u"change"_s << true << "cambio"_ba << "ficherodescripcion|fila 1"_ba;
    QTest::newRow("program deletes") << u"delete"_s << true << "baja"_ba << "fila 1"_ba;
    QTest::newRow("console adds") << u"add"_s << false << "alta"_ba << ""_ba;
    QTest::newRow("console changes") << u"change"_s << false << "cambio"_ba << "ficherodescripcion|fila 1"_ba;
    QTest::newRow("console deletes") << u"delete"_s << false << "baja"_ba << "fila 1"_ba;
}

void tst_History::everyChangeIsRecordedWithItsWho()
{
    QFETCH(QString, change);
    QFETCH(bool, byProgram);
    QFETCH(QByteArray, kind);
    QFETCH(QByteArray, columnsAndOldValues);
    TableFixture fixture(1);
    DocumentTable& table = fixture.table;
    TestDatabase& console = fixture.database;
    // Taken from the server's clock, the one that also dates the history row, so a different time
    // on the test's computer does not matter.
    const QByteArray before = console.scalar("SELECT NOW(6)");

    // The program's changes go through its own connection, which names the person at the computer
    // as author. The others go through the console's connection, which names nobody.
    if (byProgram && change == u"add"_s) {
        table.insert();
        table.tTablaficherodescripcion.setAsString(u"nueva"_s);
        table.post();
    } else if (byProgram && change == u"change"_s) {
        table.edit();
        table.tTablaficherodescripcion.setAsString(u"cambiada"_s);
        table.post();
    } else if (byProgram) {
        table.deleteRecord();
    } else if (change == u"add"_s) {
        console.exec("INSERT INTO documentos (ficherodescripcion) VALUES ('nueva')");
    } else if (change == u"change"_s) {
        console.exec("UPDATE documentos SET ficherodescripcion = 'cambiada'");
    } else {
        console.exec("DELETE FROM documentos");
    }

    // The login expected is that of the session that made the change, so it is asked of that very
    // connection.
    const QByteArray login = byProgram ? sessionUser(fixture.connection) : console.scalar("SELECT USER()");
    QCOMPARE(newestHistoryRow(console, "cambio, usuario, IFNULL(autor, 'NULL')"),
             kind + '|' + login + '|' + (byProgram ? desktopAuthor() : "NULL"_ba));
    // A new record replaced nothing: `campos` is '' and the NULL name drops out, which leaves "".
    // A deletion has no list of columns but keeps the name, hence "|fila 1". A change gives both:
    // "ficherodescripcion|fila 1". Were the new name kept for an added record, the first case
    // would read "|nueva".
    QCOMPARE(newestHistoryRow(console, "IFNULL(campos, ''), ficherodescripcion"),
             kind == "alta" ? ""_ba : kind == "baja" ? "|" + columnsAndOldValues : columnsAndOldValues);
    // When, to the microsecond, between the moments read before and after.
    QCOMPARE(newestHistoryRow(console, "momento BETWEEN '" + before + "' AND NOW(6)"), "1"_ba);
    // The range above could hold by chance for a time kept in whole seconds, so the column's
    // precision is checked as well.
    QCOMPARE(console.scalar("SELECT DATETIME_PRECISION FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                            "DATABASE() AND TABLE_NAME = 'documentos_historial' AND COLUMN_NAME = 'momento'"),
             "6"_ba);
}

void tst_History::fileBytesAreKeptOnlyWhenTheFileChanged_data()
{
    QTest::addColumn<QByteArray>("fileBefore");
    QTest::addColumn<QString>("change");
    // `recorded` is the kind of change, the columns changed, what became of the file and the size
    // of the file kept; left empty, it means that no history row may appear. Empty `keptBytes`
    // means the history's file column must be NULL.
    QTest::addColumn<QByteArray>("recorded");
    QTest::addColumn<QByteArray>("keptBytes");

    const QByteArray file = fileOf(300000, 3);
    // A change by the program: "remarks", "name and path", "replace", "remove", "attach".
    QTest::newRow("remarks edited") << file << u"remarks"_s << "cambio|observacion|NULL|NULL"_ba << QByteArray();
    // A new path alone is no new file: `fichero` stays NULL and no bytes are copied, although the
    // path column is listed as changed.
    QTest::newRow("name and path edited")
        << file << u"name and path"_s << "cambio|ficherodescripcion,ficherorutafisica|NULL|NULL"_ba << QByteArray();
    QTest::newRow("file replaced") << file << u"replace"_s
                                   << "cambio|ficherorutafisica,ficherocontenido|sustituido|300000"_ba << file;
    QTest::newRow("file removed") << file << u"remove"_s
                                  << "cambio|ficherorutafisica,ficherocontenido|eliminado|300000"_ba << file;
    // The content column counts as changed, yet size and bytes are NULL: the history keeps what
    // was replaced, and there was no file before.
    QTest::newRow("file attached") << QByteArray() << u"attach"_s
                                   << "cambio|ficherorutafisica,ficherocontenido|nuevo|NULL"_ba << QByteArray();
    QTest::newRow("entry deleted") << file << u"delete"_s << "baja|NULL|NULL|300000"_ba << file;
    // By the console: the same bytes written again change nothing; a change
    // the column's collation would not see is a change all the same.
    QTest::newRow("same bytes written again") << file << u"UPDATE documentos SET ficherocontenido = ficherocontenido"_s
                                              << QByteArray() << QByteArray();
    QTest::newRow("name in other letter case") << file << u"UPDATE documentos SET ficherodescripcion = 'FILA 1'"_s
                                               << "cambio|ficherodescripcion|NULL|NULL"_ba << QByteArray();
    QTest::newRow("trailing space") << file << u"UPDATE documentos SET ficherodescripcion = 'fila 1 '"_s
                                    << "cambio|ficherodescripcion|NULL|NULL"_ba << QByteArray();
    // The size is that of the file replaced, 300000, and not the 14 bytes of the new content.
    // `campos` names the content alone, because the path stayed as it was.
    QTest::newRow("file changed, path kept") << file
                                             << u"UPDATE documentos SET ficherocontenido = 'otro contenido'"_s
                                             << "cambio|ficherocontenido|sustituido|300000"_ba << file;
}

void tst_History::fileBytesAreKeptOnlyWhenTheFileChanged()
{
    QFETCH(QByteArray, fileBefore);
    QFETCH(QString, change);
    QFETCH(QByteArray, recorded);
    QFETCH(QByteArray, keptBytes);
    TableFixture fixture(1, TestDatabase::standardTable,
                         {"UPDATE documentos SET ficherorutafisica = '/docs/a.bin', ficherocontenido = " +
                          (fileBefore.isEmpty() ? "NULL"_ba : hexLiteral(fileBefore))});
    DocumentTable& table = fixture.table;
    table.refresh();
    // Counted after the setup, whose own UPDATE of path and file may have been recorded too. From
    // here on, exactly one change is made.
    const int rowsBefore = historyRows(fixture.database);

    // A value that starts with UPDATE is itself the statement to run, outside the program. The
    // other values are names for what the program is made to do below.
    if (change.startsWith(u"UPDATE"_s)) {
        fixture.database.exec(change.toUtf8());
    } else if (change == u"delete"_s) {
        table.deleteRecord();
    } else {
        table.edit();
        if (change == u"remarks"_s) {
            table.tTablaobservacion.setAsString(u"otra nota"_s);
        } else if (change == u"name and path"_s) {
            table.tTablaficherodescripcion.setAsString(u"otro nombre"_s);
            table.tTablaficherorutafisica.setAsString(u"/docs/b.bin"_s);
        } else if (change == u"remove"_s) {
            // Removing a file empties both columns, so the change is recorded under path and
            // content together.
            table.tTablaficherocontenido.clear();
            table.tTablaficherorutafisica.setAsString(QString());
        } else {
            // Serves "replace" and "attach" alike: the new file is the same in both, and what sets
            // them apart is whether the row had one before.
            table.tTablaficherocontenido.setAsBytes(fileOf(1000, 9));
            table.tTablaficherorutafisica.setAsString(u"/docs/c.bin"_s);
        }
        table.post();
    }

    // Stops here when nothing was to be recorded: the newest history row would be one left by the
    // setup and say nothing about this change.
    if (recorded.isEmpty()) {
        QCOMPARE(historyRows(fixture.database), rowsBefore);
        return;
    }
    QCOMPARE(historyRows(fixture.database), rowsBefore + 1);
    QCOMPARE(newestHistoryRow(fixture.database, "cambio, IFNULL(campos, 'NULL'), IFNULL(fichero, 'NULL'), "
                                                "IFNULL(tamano_fichero, 'NULL')"),
             recorded);
    const std::vector<Record> kept = fixture.database.query(
        "SELECT ficherocontenido FROM documentos_historial ORDER BY id DESC LIMIT 1");
    // NULL and an empty file have the same bytes, so the null flag is compared on its own: where
    // nothing was to be kept, the column must hold NULL and not an empty value.
    QCOMPARE(kept.front().front().isNull, keptBytes.isEmpty());
    QVERIFY(kept.front().front().bytes == keptBytes);
}

void tst_History::historyHoldsTheCataloguesOwnBytes()
{
    // As the Windows program makes a catalogue: latin1 text, remarks in a
    // BLOB holding Windows-1252 bytes that are no UTF-8.
    TestDatabase database("CREATE TABLE documentos (codigo INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                          "ficherodescripcion VARCHAR(100), ficherorutafisica VARCHAR(255), ficherocontenido "
                          "MEDIUMBLOB, fechaalta DATETIME, observacion BLOB) CHARACTER SET latin1",
                          TestDatabase::History::Kept);
    // In Windows-1252 \xf3 is an accented o and \xed an accented i; followed by "n" neither is
    // valid UTF-8. A hex escape takes in all hex digits after it, so the letter that follows must
    // not be one of a to f, or the literal has to be split.
    const QByteArray remarks = "Acci\xf3n pendiente\r\nl\xednea 2";
    // A bare hex literal is a binary string. CONVERT gives it the column's own character set, so
    // the byte e9 is stored as it stands, whatever character set the session uses.
    database.exec("INSERT INTO documentos (ficherodescripcion, observacion) VALUES (CONVERT(X'" +
                  QByteArray("Caf\xe9").toHex() + "' USING latin1), " + hexLiteral(remarks) + ")");
    database.exec("UPDATE documentos SET ficherodescripcion = 'otro', observacion = 'otra'");
    // HEX shows the stored bytes before the connection can convert them. The old name must read
    // 436166E9; had it passed through UTF-8 it would end in C3A9. HEX answers in capitals, hence
    // toUpper().
    QCOMPARE(database.scalar("SELECT CONCAT_WS('|', HEX(observacion), HEX(ficherodescripcion)) FROM "
                             "documentos_historial WHERE cambio = 'cambio'"),
             remarks.toHex().toUpper() + '|' + QByteArray("Caf\xe9").toHex().toUpper());
    QCOMPARE(database.scalar("SELECT CONCAT_WS('|', DATA_TYPE, CHARACTER_SET_NAME) FROM information_schema.COLUMNS "
                             "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'documentos_historial' AND "
                             "COLUMN_NAME = 'ficherodescripcion'"),
             "varchar|latin1"_ba);
}

void tst_History::versionsGiveBackEveryStateOfAnEntry()
{
    // The entry is older than the history: its first state is known only
    // from what the first change replaced.
    TableFixture fixture(0, TestDatabase::standardTable,
                         {"INSERT INTO documentos (codigo, ficherodescripcion, fechaalta, observacion) VALUES "
                          "(7, 'A', '2024-01-02 03:04:05', 'nota A')"},
                         TestDatabase::History::None);
    TestDatabase& console = fixture.database;
    // Run once the entry exists, so its insertion leaves no "alta" row and the history begins in
    // the middle of the entry's life.
    console.runScript(TestDatabase::historyScript);
    const QByteArray fileX = fileOf(70000, 1);
    const QByteArray fileY = fileOf(90000, 2);
    // Seven statements, one history row each. The path passes through two levels of escaping: four
    // backslashes here are two in the SQL text and one in the column.
    const QByteArrayList changes = {
        "UPDATE documentos SET ficherodescripcion = 'B'",
        "UPDATE documentos SET ficherocontenido = " + hexLiteral(fileX) + ", ficherorutafisica = 'C:\\\\x.pdf'",
        "UPDATE documentos SET observacion = 'nota C', fechaalta = '2025-05-06 07:08:09'",
        "UPDATE documentos SET ficherocontenido = " + hexLiteral(fileY) + ", ficherorutafisica = '/y.odt'",
        "DELETE FROM documentos",
        "INSERT INTO documentos (codigo, ficherodescripcion, ficherorutafisica, ficherocontenido, fechaalta, "
        "observacion) VALUES (7, 'D', '/y.odt', " + hexLiteral(fileY) + ", '2025-05-06 07:08:09', 'nota C')",
        "UPDATE documentos SET ficherocontenido = NULL, ficherorutafisica = NULL",
    };
    for (const QByteArray& sql : changes)
        console.exec(sql);

    struct State {
        QByteArray name, path, date, remarks, file;
    };
    // State i is the entry after change i - 1, and state 0 the one before any change, so there is
    // one state more than there are history rows. A NULL path or file is written as "".
    const State expected[] = {
        {"A", "", "2024-01-02 03:04:05", "nota A", ""},           // before the history
        {"B", "", "2024-01-02 03:04:05", "nota A", ""},           // name
        {"B", "C:\\x.pdf", "2024-01-02 03:04:05", "nota A", fileX}, // file attached
        {"B", "C:\\x.pdf", "2025-05-06 07:08:09", "nota C", fileX}, // remarks and date
        {"B", "/y.odt", "2025-05-06 07:08:09", "nota C", fileY},  // file replaced
        {"B", "/y.odt", "2025-05-06 07:08:09", "nota C", fileY},  // deleted: as it was then
        {"D", "/y.odt", "2025-05-06 07:08:09", "nota C", fileY},  // added again
        {"D", "", "2025-05-06 07:08:09", "nota C", ""},           // file removed: as it is now
    };
    const DocumentHistory history(fixture.connection);
    const CellValue key = CellValue::of("7");
    QVERIFY(history.predatesHistory(key));
    std::unique_ptr<ListWindow> versions = history.versions(key, 3);
    std::vector<Record> rows = everyRow(*versions);
    // Eight states, so seven rows are expected. The loop below reads rows[i - 1] and depends on
    // this count being right.
    QCOMPARE(rows.size(), std::size(expected) - 1);
    for (size_t i = 0; i < std::size(expected); ++i) {
        // A null change asks for the state before the first recorded one. The rows run from oldest
        // to newest, so i = 1 takes rows[0], the change of name.
        const Record* change = i == 0 ? nullptr : &rows[i - 1];
        // A history row holds the values its change replaced, not those it set. The row of the
        // first UPDATE keeps 'A', so the 'B' it brought in has to come from a later row; values
        // never replaced since come from the catalogue itself.
        const DocumentVersion version = history.version(key, change);
        const VersionFile file(fixture.connection, key, change);
        const QByteArray shown = version.name.bytes + '|' + version.path.bytes + '|' + version.date.bytes + '|' +
                                 version.remarks.bytes;
        const State& state = expected[i];
        QCOMPARE(shown, state.name + '|' + state.path + '|' + state.date + '|' + state.remarks);
        // The size is compared apart from the bytes, as it can be asked for without them.
        QCOMPARE(file.dataSize(), qint64(state.file.size()));
        QVERIFY2(file.asBytes() == state.file, qPrintable(u"version %1"_s.arg(i)));
        // Only the newest version's file is the entry's own.
        QCOMPARE(file.isTheEntrysOwn(), i == std::size(expected) - 1);
    }
}

void tst_History::listsAreReadByKeyWindowsWithoutFiles()
{
    const QByteArray file = hexLiteral(fileOf(100000, 8));
    TableFixture fixture(0, TestDatabase::standardTable,
                         {"INSERT INTO documentos (ficherodescripcion, ficherocontenido) VALUES ('uno', " + file +
                              "), ('dos', " + file + "), ('tres', " + file + "), ('cuatro', " + file + ")",
                          "UPDATE documentos SET observacion = 'a' WHERE ficherodescripcion = 'uno'",
                          "UPDATE documentos SET ficherocontenido = 'otro' WHERE ficherodescripcion = 'uno'",
                          "UPDATE documentos SET observacion = 'b' WHERE ficherodescripcion = 'uno'",
                          "DELETE FROM documentos WHERE ficherodescripcion <> 'uno'",
                          // The server reuses the ids of connections that ended.
                          "TRUNCATE TABLE mysql.general_log", "SET GLOBAL log_output = 'TABLE'",
                          "SET GLOBAL general_log = 1"});
    // The log is a setting of the whole server, and a failed check returns from the test at once.
    // The guard turns it off on that path too, so later tests are not logged.
    const auto logOff = qScopeGuard([&] { fixture.database.exec("SET GLOBAL general_log = 0"); });
    // Picks the program's statements out of a log that also holds the console's. The id is that of
    // the present connection, so everything below has to run without a reconnect.
    const unsigned long thread = mysql_thread_id(fixture.connection.handle());
    const CellValue key = fixture.table.rows().front()[0];

    const DocumentHistory history(fixture.connection);
    std::unique_ptr<ListWindow> versions = history.versions(key, 2);
    const std::vector<Record> changes = everyRow(*versions);
    // 'uno' was inserted and then updated three times, which makes four rows. The other three
    // entries were deleted and are counted in the second list.
    QCOMPARE(changes.size(), size_t(4));
    for (const Record& change : changes)
        history.version(key, &change);
    // The answers are not looked at here. These calls are made for the statements they send, which
    // the log check then reads.
    history.version(key, nullptr);
    std::unique_ptr<ListWindow> deleted = history.deletedEntries(2);
    QCOMPARE(everyRow(*deleted).size(), size_t(3));
    // Turned off before the log is read, so the table stands still; the guard doing it again later
    // changes nothing.
    fixture.database.exec("SET GLOBAL general_log = 0");

    int rowReads = 0;
    // 'Execute' marks a prepared statement being run, logged with its values filled in. Statements
    // sent as plain text are logged as 'Query' and are not part of this check.
    for (const Record& row : fixture.database.query("SELECT argument FROM mysql.general_log WHERE thread_id = " +
                                                    QByteArray::number(thread) + " AND command_type = 'Execute'")) {
        const QByteArray statement = row.front().bytes;
        // The files stay on the server: no read names them.
        QVERIFY2(!statement.contains("ficherocontenido"), statement.constData());
        // Rows come a window at a time; only a count may go through them all.
        if (statement.startsWith("SELECT") && !statement.contains("COUNT(*)") && !statement.contains("TABLE_ROWS")) {
            QVERIFY2(statement.contains(" LIMIT "), statement.constData());
            ++rowReads;
        }
    }
    // Without a lower bound the loop would also pass on an empty log, or on one filtered by the
    // wrong connection, having checked nothing.
    QVERIFY(rowReads >= 6);
}

void tst_History::deletedEntryIsRecoveredByteExact_data()
{
    QTest::addColumn<bool>("keyTaken");
    QTest::newRow("its key free") << false;
    QTest::newRow("its key taken") << true;
}

void tst_History::deletedEntryIsRecoveredByteExact()
{
    QFETCH(bool, keyTaken);
    // 2097157 bytes, an odd number just past 2 MiB: a file moved in blocks of a power of two would
    // end in a short block, where a slip in the length would show.
    const QByteArray file = fileOf(2 * 1024 * 1024 + 5, 4);
    TableFixture fixture(3, TestDatabase::standardTable,
                         {"UPDATE documentos SET ficherocontenido = " + hexLiteral(file) +
                          ", ficherorutafisica = '/docs/contrato.pdf', fechaalta = '2024-02-03 04:05:06' "
                          "WHERE ficherodescripcion = 'fila 2'"});
    DocumentTable& table = fixture.table;
    table.next();
    // Makes sure the cursor stands on the entry that has the file, as the next steps delete
    // whichever record is current.
    QCOMPARE(table.tTablaficherodescripcion.asString(), u"fila 2"_s);
    // Read before the deletion, since afterwards the table stands on another record or on none.
    const QByteArray oldKey = table.tTablacodigo.asString().toUtf8();
    table.deleteRecord();
    if (keyTaken)
        fixture.database.exec("INSERT INTO documentos (codigo, ficherodescripcion) VALUES (" + oldKey + ", 'otro')");

    const DocumentHistory history(fixture.connection);
    std::unique_ptr<ListWindow> deleted = history.deletedEntries(10);
    std::vector<Record> rows = everyRow(*deleted);
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows.front()[DocumentHistory::DeletedName].bytes, "fila 2"_ba);
    QCOMPARE(rows.front()[DocumentHistory::DeletedPath].bytes, "/docs/contrato.pdf"_ba);
    QCOMPARE(rows.front()[DocumentHistory::DeletedAuthor].bytes, desktopAuthor());

    const qint64 deletion = rows.front()[DocumentHistory::DeletionId].bytes.toLongLong();
    const RecoveredEntry entry = history.recover(deletion);
    QCOMPARE(entry.keptKey, !keyTaken);
    // Both ways at once: with the key free the entry returns under its old number, and with the
    // key taken it must have been given a different one, leaving the record that now holds the
    // number alone.
    QCOMPARE(entry.key.bytes != oldKey, keyTaken);
    const std::vector<Record> back = fixture.database.query(
        "SELECT ficherodescripcion, ficherorutafisica, fechaalta, observacion, ficherocontenido FROM documentos "
        "WHERE codigo = " + entry.key.bytes);
    QCOMPARE(back.size(), size_t(1));
    QCOMPARE(back.front()[0].bytes + '|' + back.front()[1].bytes + '|' + back.front()[2].bytes + '|' +
                 back.front()[3].bytes,
             "fila 2|/docs/contrato.pdf|2024-02-03 04:05:06|nota 2"_ba);
    // Looked up by the key that recover() reported, so this also shows that the key belongs to the
    // entry put back.
    QVERIFY(back.front()[4].bytes == file);
    // Put back in one insert, recorded as such, and gone from the list.
    QCOMPARE(newestHistoryRow(fixture.database, "cambio, codigo, origen, autor"),
             "alta|" + entry.key.bytes + '|' + QByteArray::number(deletion) + '|' + desktopAuthor());
    QVERIFY(everyRow(*deleted).empty());
    // Three records less the deleted one plus the recovered one make 3; the record that took the
    // key makes it 4.
    const QByteArray entries = keyTaken ? "4" : "3";
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM documentos"), entries);
    // The session keeps nothing of it.
    MysqlResultHandle left = fixture.connection.selectAll(
        "SELECT CONCAT_WS('|', @dossava_recupera, @dossava_r_fichero, @dossava_r_nombre)");
    // CONCAT_WS passes over NULLs, so an empty text means that none of the three variables holds
    // anything. Left set, they would last as long as the connection and be there for its next
    // insert.
    QCOMPARE(QByteArray(mysql_fetch_row(left.get())[0]), ""_ba);
    // A second Recuperar, by this user or another, finds it back already.
    QCOMPARE(errorOf([&] { history.recover(deletion); }),
             u"No se ha podido recuperar el documento: ya no está entre los documentos borrados (otro usuario "
             u"puede haberlo recuperado)."_s);
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM documentos"), entries);
}

void tst_History::programAccountCannotAlterHistory()
{
    TableFixture fixture(1);
    // What the README grants a program account.
    const QByteArray database = fixture.database.name();
    // The account may read the history but not write to it. Its changes are recorded all the same,
    // because a trigger works with the rights of its definer and not with those of the session
    // that set it off.
    const Account account(fixture.database, {"SELECT, INSERT, UPDATE, DELETE ON " + database + ".documentos",
                                             "SELECT ON " + database + ".documentos_historial"});
    DbConnection connection;
    connection.settings() = account.settings();
    DocumentTable table(connection);
    table.open();
    QVERIFY(DocumentHistory::isKept(connection));

    // Its own changes are kept under its login, as anyone's.
    table.edit();
    table.tTablaobservacion.setAsString(u"de la cuenta del programa"_s);
    table.post();
    QCOMPARE(newestHistoryRow(fixture.database, "cambio, observacion, usuario"),
             "cambio|nota 1|" + sessionUser(connection));
    table.deleteRecord();
    // Counted after the account's own change and deletion, so that the refused statements alone
    // have to leave the number as it is.
    const int rows = historyRows(fixture.database);

    const QByteArrayList refused = {
        "UPDATE documentos_historial SET autor = 'nadie'",
        "DELETE FROM documentos_historial",
        "INSERT INTO documentos_historial (codigo, cambio, momento, usuario) VALUES (1, 'alta', NOW(), 'x')",
        "TRUNCATE TABLE documentos_historial",
        "DROP TABLE documentos_historial",
        "ALTER TABLE documentos_historial DROP COLUMN autor",
        "RENAME TABLE documentos_historial TO otra",
        "DROP TRIGGER documentos_historial_cambio",
        "CREATE OR REPLACE TRIGGER documentos_historial_cambio AFTER UPDATE ON documentos FOR EACH ROW SET @x = 1",
    };
    for (const QByteArray& sql : refused) {
        // errorOf() gives an empty text when nothing is thrown, so a statement the server lets
        // through fails the check below.
        const QString error = errorOf([&] { connection.execute(sql); });
        // A server with binary logging (every Galera node) refuses the
        // triggers' statements to an account without SUPER before it looks
        // at the account's rights.
        QVERIFY2(error.contains(u"denied"_s) || error.contains(u"SUPER privilege"_s),
                 qPrintable(QString::fromUtf8(sql) + u": "_s + error));
    }
    QCOMPARE(historyRows(fixture.database), rows);
    // The history's own triggers are those for adding, its closing one, changing and deleting. In
    // LIKE a plain underscore matches any character, hence the escaped ones.
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = "
                                     "DATABASE() AND TRIGGER_NAME LIKE 'documentos\\_historial\\_%'"),
             "4"_ba);

    // What it may do: read the history and put a deleted entry back.
    const DocumentHistory history(connection);
    std::unique_ptr<ListWindow> deleted = history.deletedEntries(10);
    const std::vector<Record> deletions = everyRow(*deleted);
    QCOMPARE(deletions.size(), size_t(1));
    // Needs no more than the rights granted above: the deleted entry is read from the history and
    // inserted into `documentos`.
    const RecoveredEntry entry = history.recover(deletions.front()[DocumentHistory::DeletionId].bytes.toLongLong());
    QCOMPARE(fixture.database.scalar("SELECT observacion FROM documentos WHERE codigo = " + entry.key.bytes),
             "de la cuenta del programa"_ba);
}

void tst_History::scriptRunsAgainBesideOtherTriggers()
{
    TableFixture fixture(2);
    TestDatabase& database = fixture.database;
    // Another script's trigger on the same table and event.
    database.exec("CREATE TABLE textos (codigo BIGINT)");
    // Adds one row to `textos` per updated record, so the count there tells whether this trigger
    // is still at work after the script has run again.
    database.exec("CREATE TRIGGER documentos_texto_prueba AFTER UPDATE ON documentos FOR EACH ROW "
                  "INSERT INTO textos VALUES (NEW.codigo)");
    // One update before the second run and one after it: `textos` must end with two rows, and the
    // rows already in the history must survive.
    database.exec("UPDATE documentos SET observacion = 'antes' WHERE ficherodescripcion = 'fila 1'");
    const int rows = historyRows(database);

    database.runScript(TestDatabase::historyScript);

    QCOMPARE(historyRows(database), rows);
    QCOMPARE(database.scalar("SELECT GROUP_CONCAT(TRIGGER_NAME ORDER BY TRIGGER_NAME) FROM "
                             "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE()"),
             "documentos_historial_alta,documentos_historial_alta_fin,documentos_historial_baja,"
             "documentos_historial_cambio,documentos_texto_prueba"_ba);
    // The one that forgets the deletion Recuperar names runs last.
    QCOMPARE(database.scalar("SELECT GROUP_CONCAT(TRIGGER_NAME ORDER BY ACTION_ORDER) FROM "
                             "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() AND "
                             "EVENT_MANIPULATION = 'INSERT'"),
             "documentos_historial_alta,documentos_historial_alta_fin"_ba);
    database.exec("UPDATE documentos SET observacion = 'después' WHERE ficherodescripcion = 'fila 2'");
    // Exactly one more row: had the second run added its trigger beside the first instead of
    // replacing it, the same update would be recorded twice.
    QCOMPARE(historyRows(database), rows + 1);
    QCOMPARE(database.scalar("SELECT COUNT(*) FROM textos"), "2"_ba);
    QCOMPARE(newestHistoryRow(database, "observacion"), "nota 2"_ba);
}

void tst_History::scriptRunsOnAServerWithBinaryLogging()
{
    // As a primary with replicas runs, logging by row or by statement as it
    // sees fit, and the script run by an administrator of the catalogue only.
    ServerWithoutTls server({u"--log-bin=binlog"_s, u"--server-id=1"_s});
    ConnectionSettings settings = server.settings();
    settings.database = u"catalogo"_s;
    QByteArrayList setup{"CREATE DATABASE catalogo"};
    // Rights on the catalogue alone, TRIGGER among them, and nothing that holds for the whole
    // server: SUPER is the one missing when the triggers are made.
    for (const char* host : {"localhost", "127.0.0.1"})
        setup << "GRANT CREATE, ALTER, DROP, INDEX, TRIGGER, SELECT, INSERT, UPDATE, DELETE ON catalogo.* TO '" +
                     settings.user.toUtf8() + "'@'" + host + "'";
    server.administer(setup);
    MysqlHandle administrator(mysql_init(nullptr));
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(administrator.get(), MYSQL_OPT_PROTOCOL, &protocol);
    QVERIFY(mysql_real_connect(administrator.get(), "127.0.0.1", settings.user.toUtf8().constData(),
                               settings.password.toUtf8().constData(), "catalogo", unsigned(settings.port), nullptr, 0));
    runSqlScript(administrator.get(), TestDatabase::standardTable);

    // Without SUPER the server refuses triggers while it logs, unless told to trust their makers.
    QString refused;
    // `refused` stays empty if the script runs through, and the check after it then fails, so the
    // refusal itself is required, along with a message that names the setting to change.
    try {
        runSqlScript(administrator.get(), TestDatabase::historyScript);
    } catch (const std::runtime_error& error) {
        refused = QString::fromUtf8(error.what());
    }
    QVERIFY2(refused.contains(u"log_bin_trust_function_creators"_s), qPrintable(refused));
    server.administer({"SET GLOBAL log_bin_trust_function_creators = 1"});
    // The same script on the same catalogue, so it also has to cope with whatever the broken-off
    // first run left behind.
    runSqlScript(administrator.get(), TestDatabase::historyScript);

    DbConnection connection;
    connection.settings() = settings;
    DocumentTable table(connection);
    table.open();
    QVERIFY(DocumentHistory::isKept(connection));
    table.insert();
    table.tTablaficherodescripcion.setAsString(u"registrado"_s);
    table.post();
    table.edit();
    table.tTablaobservacion.setAsString(u"cambiado"_s);
    table.post();
    table.deleteRecord();
    // Asks the server itself whether it is logging; if the option had not taken effect, the steps
    // above would have proved nothing.
    MysqlResultHandle logging = connection.selectAll("SELECT @@log_bin");
    QCOMPARE(QByteArray(mysql_fetch_row(logging.get())[0]), "1"_ba);
    // The kinds in the order they were recorded, then the authors without repeats: one author for
    // all three changes gives "alta,cambio,baja|usuario@equipo".
    MysqlResultHandle kept = connection.selectAll(
        "SELECT CONCAT_WS('|', GROUP_CONCAT(cambio ORDER BY id), GROUP_CONCAT(DISTINCT autor)) FROM documentos_historial");
    QCOMPARE(QByteArray(mysql_fetch_row(kept.get())[0]), "alta,cambio,baja|" + desktopAuthor());
}

void tst_History::catalogueWithoutHistoryKeepsNone()
{
    TableFixture fixture(1, TestDatabase::standardTable, {}, TestDatabase::History::None);
    QVERIFY(!DocumentHistory::isKept(fixture.connection));
    fixture.table.edit();
    fixture.table.tTablaficherodescripcion.setAsString(u"cambiada"_s);
    fixture.table.post();
    fixture.table.deleteRecord();
    // `documentos` must still be the one table there: the program works without the history and
    // does not create it by itself.
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                     "DATABASE()"),
             "1"_ba);

    // The counterpart: the same question on a catalogue with the history gets the opposite answer,
    // so isKept() is not simply false everywhere.
    TableFixture kept(1);
    QVERIFY(DocumentHistory::isKept(kept.connection));
}

void tst_History::changeThroughOneNodeShowsInHistoryOfAnother()
{
    if (!clusterRunning())
        QSKIP("needs the Galera cluster of scripts/test --galera");
    TestDatabase database;
    database.exec("INSERT INTO documentos (ficherodescripcion) VALUES ('en el nodo 1')");
    NodeView node2(database, 2);
    node2.table.edit();
    node2.table.tTablaficherodescripcion.setAsString(u"cambiado en el nodo 2"_s);
    node2.table.post();
    const CellValue key = node2.table.rows().front()[0];

    NodeView node3(database, 3);
    const DocumentHistory history(node3.connection);
    std::unique_ptr<ListWindow> versions = history.versions(key, 10);
    const std::vector<Record> rows = everyRow(*versions);
    // The insert made through node 1 and the change made through node 2, in that order, so the
    // last row is the change.
    QCOMPARE(rows.size(), size_t(2));
    const Record& change = rows.back();
    QCOMPARE(change[DocumentHistory::Kind].bytes + '|' + change[DocumentHistory::Changed].bytes + '|' +
                 change[DocumentHistory::Author].bytes,
             "cambio|ficherodescripcion|" + desktopAuthor());
    // The name right after the insert is known because the later change kept it as its old value;
    // the name after that change is the one still in the catalogue.
    QCOMPARE(history.version(key, &rows.front()).name.bytes, "en el nodo 1"_ba);
    QCOMPARE(history.version(key, &change).name.bytes, "cambiado en el nodo 2"_ba);
}

void tst_History::entryDeletedThroughOneNodeIsRecoveredThroughAnother()
{
    if (!clusterRunning())
        QSKIP("needs the Galera cluster of scripts/test --galera");
    TestDatabase database;
    const QByteArray file = fileOf(1024 * 1024, 6);
    database.exec("INSERT INTO documentos (ficherodescripcion, ficherocontenido) VALUES ('a recuperar', " +
                  hexLiteral(file) + ")");
    NodeView node2(database, 2);
    const CellValue key = node2.table.rows().front()[0];
    node2.table.deleteRecord();

    NodeView node3(database, 3);
    const DocumentHistory history(node3.connection);
    std::unique_ptr<ListWindow> deleted = history.deletedEntries(10);
    const std::vector<Record> rows = everyRow(*deleted);
    QCOMPARE(rows.size(), size_t(1));
    const RecoveredEntry entry = history.recover(rows.front()[DocumentHistory::DeletionId].bytes.toLongLong());
    // Nothing took the number in the meantime, so the entry must return under the key that node 2
    // showed before the deletion.
    QVERIFY(entry.keptKey);
    QCOMPARE(entry.key.bytes, key.bytes);

    // Node 1 has it back, file and all, and knows it was put back.
    database.exec("SET SESSION wsrep_sync_wait = 1");
    // With wsrep_sync_wait set, this SELECT first waits until node 1 has applied what the cluster
    // committed before it. Without the wait it could run ahead of node 3's insert and find no row.
    const std::vector<Record> back =
        database.query("SELECT ficherodescripcion, ficherocontenido FROM documentos WHERE codigo = " + key.bytes);
    QCOMPARE(back.size(), size_t(1));
    QCOMPARE(back.front()[0].bytes, "a recuperar"_ba);
    QVERIFY(back.front()[1].bytes == file);
    // The first insert left `origen` NULL, as an ordinary new record does; the row of the recovery
    // is the single one that names a deletion.
    QCOMPARE(database.scalar("SELECT COUNT(*) FROM documentos_historial WHERE origen IS NOT NULL"), "1"_ba);
}

// Runs the tests with a QCoreApplication and no display. The generated .moc is included after it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_History)
#include "tst_history.moc"
