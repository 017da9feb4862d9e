// The text table kept and filled on the real server: the triggers follow
// every change of `documentos`, whoever makes it; the indexer reads each
// waiting entry once, however many copies run; `dossava --indexar` shows
// its progress, stops and goes on.
#include "DocumentFixtures.h"
#include "TestDatabase.h"

#include "index/CommandLineIndexing.h"
#include "index/ContentIndexer.h"
#include "store/ContentSearch.h"
#include "store/TextTable.h"

#include <QtTest>

#include <csignal>
#include <set>
#include <thread>

// These tests drive TextTable, ContentIndexer and runCommandLineIndexing against a real server,
// with a database fixture of its own in every test. Entries are written to documentos with plain
// SQL, so their rows in documentos_texto come from the triggers. From there a claim takes a
// waiting row, the extractor reads the file, and storing the outcome ends the claim. Indexer goes
// down that whole path in one call, while Copy exposes the bare table so that a test can step in
// between claim and store. The declaration here lets a TextTable::State travel through a test data
// column.
Q_DECLARE_METATYPE(TextTable::State)

class tst_ContentIndexer : public QObject {
    Q_OBJECT

private slots:
    void eachStoredFileGetsItsState_data();
    void eachStoredFileGetsItsState();
    void textFollowsTheFile();
    void twoCopiesReadEachEntryOnce();
    void claimOfAnotherCopyIsLeftAlone();
    void textOfAFileChangedWhileReadIsNotStored();
    void entriesWithoutARowAreFound();
    void writesToDocumentosNeverFailBecauseOfIt();
    void scriptLeavesOtherTriggersAlone();
    void commandLineShowsProgressStopsAndGoesOn();
    void commandLineWithoutTheTable();
};

namespace {

// The path is a macro that the build has to define as a string literal, since QStringLiteral takes
// nothing else. OCR stays off unless the caller asks for it.
ExtractorRun::Options realExtractor(bool ocr = false)
{
    return {QStringLiteral(DOSSAVA_TEXT_EXTRACTOR), ocr, 120};
}

// What the stored file contains steers this program, so a test chooses its behaviour by the bytes
// it stores.
ExtractorRun::Options hostileExtractor()
{
    return {QStringLiteral(DOSSAVA_HOSTILE_EXTRACTOR), false, 120};
}

// A catalogue with the text table, and an indexer on a connection of its own.
struct IndexFixture {
    // The table and its triggers must exist before the first store(), or the new entry would get
    // no row from the insert trigger.
    IndexFixture() { database.addTextTable(); }

    ConnectionSettings settings() const { return database.settings(); }

    // As a copy on Windows or an SQL console stores it.
    qint64 store(const QByteArray& path, const QByteArray& bytes)
    {
        // The bytes go as a hex literal, so NUL bytes and quotes reach the column unchanged. A
        // null QByteArray becomes SQL NULL, which is an entry without a file; an empty one that is
        // not null becomes X'', a file of no length.
        database.exec("INSERT INTO documentos (ficherodescripcion, ficherorutafisica, ficherocontenido) VALUES "
                      "('entrada', '" + path + "', " + (bytes.isNull() ? QByteArray("NULL") : "X'" + bytes.toHex() + "'") + ")");
        // The server keeps this value per connection, so entries that other connections insert
        // meanwhile do not change it.
        return database.scalar("SELECT LAST_INSERT_ID()").toLongLong();
    }

    // Callers index the record by the order of the SELECT: 0 estado, 1 texto, 2 detalle, 3
    // reclamado_por. Without a row for the entry the record is empty, so a test may index it only
    // where the row is known to exist.
    Record textRow(qint64 entry)
    {
        const std::vector<Record> rows = database.query(
            "SELECT estado, texto, detalle, reclamado_por FROM documentos_texto WHERE codigo = " +
            QByteArray::number(entry));
        return rows.empty() ? Record() : rows.front();
    }

    // Works in the calling thread and ends only when indexNext returns nothing; the count is the
    // number of results it gave.
    int indexAll(ContentIndexer& indexer)
    {
        int read = 0;
        while (indexer.indexNext())
            ++read;
        return read;
    }

    TestDatabase database;
};

// One copy's hold on the text table, as the indexer has it.
struct Copy {
    Copy(const ConnectionSettings& settings, const QString& owner)
    {
        // The settings have to be in place before open(), which connects with them.
        connection.settings() = settings;
        connection.open();
        table = std::make_unique<TextTable>(connection, owner);
    }
    DbConnection connection;
    // Members are destroyed in reverse order, so the table goes while the connection it was made
    // with still exists. The order of the two declarations matters.
    std::unique_ptr<TextTable> table;
};

// Unlike Copy, this leaves the connection unopened and hands it to ContentIndexer with only its
// settings filled in. The connection is again declared first, so it outlives the indexer.
struct Indexer {
    Indexer(const ConnectionSettings& settings, const ExtractorRun::Options& options, const QString& owner)
    {
        connection.settings() = settings;
        indexer = std::make_unique<ContentIndexer>(connection, options, owner);
    }
    DbConnection connection;
    std::unique_ptr<ContentIndexer> indexer;
};

}

void tst_ContentIndexer::eachStoredFileGetsItsState_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ocr");
    QTest::addColumn<TextTable::State>("state");
    // In the text for an indexed entry, else in the detail.
    QTest::addColumn<QString>("expected");
    const QString lease = QStringLiteral("Contrato de arrendamiento del garaje");
    QTest::newRow("PDF") << QByteArray("C:\\Contratos\\garaje.pdf") << DocumentFixtures::pdf({lease}) << false
                         << TextTable::State::Indexed << lease;
    // In Windows-1252 the byte F3 is ó. In UTF-8 it would open a sequence of four bytes, which the
    // n after it cannot continue, so the expected text comes out only if the file is not taken for
    // UTF-8.
    QTest::newRow("text in Windows-1252") << QByteArray("C:\\notas\\nota.txt") << QByteArray("Acci\xF3n pendiente")
                                          << false << TextTable::State::Indexed << QStringLiteral("Acción pendiente");
    QTest::newRow("Word document")
        << QByteArray("/docs/carta.docx")
        << DocumentFixtures::docx("<w:p><w:r><w:t>Factura de la caldera</w:t></w:r></w:p>") << false
        << TextTable::State::Indexed << QStringLiteral("Factura de la caldera");
    // This row and the next store the same picture and differ only in the OCR flag. With OCR off
    // the entry must be told apart from a file without text, so that it can be read later with OCR
    // on.
    QTest::newRow("picture, OCR off") << QByteArray("/docs/foto.png") << DocumentFixtures::png(lease) << false
                                      << TextTable::State::NeedsOcr << QStringLiteral("imagen PNG");
    // One word of the line drawn in the picture is enough here, so a slip of the recognition
    // elsewhere does not fail the row.
    QTest::newRow("picture, OCR on") << QByteArray("/docs/foto.png") << DocumentFixtures::png(lease) << true
                                     << TextTable::State::Indexed << QStringLiteral("arrendamiento");
    // The literal is split because \x takes in all hex digits that follow: written as one, it
    // would read as \x7FE followed by LF.
    QTest::newRow("a type without text") << QByteArray("/bin/programa") << QByteArray("\x7F" "ELF") + QByteArray(64, '\0')
                                         << false << TextTable::State::NoText << QStringLiteral("fichero binario");
    QTest::newRow("damaged PDF") << QByteArray("/docs/roto.pdf") << QByteArray("%PDF-1.4\nbasura") << false
                                 << TextTable::State::Failed << QStringLiteral("PDF dañado");
    // The null QByteArray makes store() write NULL. Each string contains the empty one, so for
    // this row the state and the missing owner are what is checked.
    QTest::newRow("no file") << QByteArray("") << QByteArray() << false << TextTable::State::NoFile << QString();
}

void tst_ContentIndexer::eachStoredFileGetsItsState()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ocr);
    QFETCH(TextTable::State, state);
    QFETCH(QString, expected);
    IndexFixture fixture;
    const qint64 entry = fixture.store(path, bytes);
    Indexer copy(fixture.settings(), realExtractor(ocr), QStringLiteral("prueba"));
    fixture.indexAll(*copy.indexer);
    const Record row = fixture.textRow(entry);
    QCOMPARE(row[0].bytes, TextTable::stateName(state));
    const QString said = QString::fromUtf8(state == TextTable::State::Indexed ? row[1].bytes : row[2].bytes);
    QVERIFY2(said.contains(expected), qPrintable(said));
    // A finished entry keeps no owner, whatever state it ended in.
    QVERIFY(row[3].isNull);
}

void tst_ContentIndexer::textFollowsTheFile()
{
    IndexFixture fixture;
    const qint64 entry = fixture.store("nota.txt", "el garaje de la calle Mayor");
    Indexer copy(fixture.settings(), realExtractor(), QStringLiteral("prueba"));
    fixture.indexAll(*copy.indexer);
    // Whether the server's index finds the word in the entry's text.
    const auto found = [&](const char* word) {
        // The search goes through the same two functions as a user's search: garaje becomes
        // +garaje*. The 3 is the shortest word kept.
        const QByteArray query = fullTextQuery(searchWords(QString::fromLatin1(word), 3)).toUtf8();
        // The catalogue holds a single entry, so the count is either 0 or 1.
        return fixture.database.scalar("SELECT COUNT(*) FROM documentos_texto WHERE MATCH (texto) AGAINST ('" +
                                       query + "' IN BOOLEAN MODE)") == "1";
    };
    QVERIFY(found("garaje"));

    // Replaced: the old words go with the old file at once, the new ones come when read.
    fixture.database.exec("UPDATE documentos SET ficherocontenido = 'la caldera del primero' WHERE codigo = " +
                          QByteArray::number(entry));
    // No indexer has run since the UPDATE, so the trigger alone has put the row back to waiting.
    QCOMPARE(fixture.textRow(entry)[0].bytes, QByteArray("pendiente"));
    // The old text has to go together with the state. If only the state changed, searches would
    // still find the entry by words its file no longer has.
    QVERIFY(!found("garaje"));
    fixture.indexAll(*copy.indexer);
    QVERIFY(found("caldera"));
    QVERIFY(!found("garaje"));

    // Editing anything else keeps the text as it is.
    fixture.database.exec("UPDATE documentos SET observacion = 'revisado' WHERE codigo = " + QByteArray::number(entry));
    // A trigger that reset the row on every UPDATE, without looking at which columns changed,
    // would show pendiente here.
    QCOMPARE(fixture.textRow(entry)[0].bytes, QByteArray("indexado"));

    // Removed, as Eliminar fichero does.
    fixture.database.exec("UPDATE documentos SET ficherocontenido = NULL, ficherorutafisica = '' WHERE codigo = " +
                          QByteArray::number(entry));
    // There is nothing to read any more, so the row goes straight to its final state without
    // passing through an indexer.
    QCOMPARE(fixture.textRow(entry)[0].bytes, QByteArray("sin_fichero"));
    QVERIFY(!found("caldera"));

    // Deleted with its entry.
    fixture.database.exec("DELETE FROM documentos WHERE codigo = " + QByteArray::number(entry));
    // An empty record means that the row itself is gone, not that its columns were cleared.
    QVERIFY(fixture.textRow(entry).empty());
}

void tst_ContentIndexer::twoCopiesReadEachEntryOnce()
{
    IndexFixture fixture;
    std::set<qint64> stored;
    for (int i = 0; i < 16; ++i)
        stored.insert(fixture.store("nota" + QByteArray::number(i) + ".txt", "entrada número " + QByteArray::number(i)));
    // Each thread writes only to the vector of its own number, so no lock is needed; the vectors
    // are read after both joins.
    std::vector<qint64> read[2];
    std::thread copies[2];
    for (int c = 0; c < 2; ++c)
        copies[c] = std::thread([&, c] {
            // Built inside the thread, so each copy works on its own connection. The names copia-0
            // and copia-1 tell their claims apart.
            Indexer copy(fixture.settings(), realExtractor(), QStringLiteral("copia-%1").arg(c));
            while (const auto result = copy.indexer->indexNext())
                read[c].push_back(result->entry);
        });
    for (std::thread& copy : copies)
        copy.join();
    // The multiset keeps duplicates. If both copies read one entry, it would hold 17 numbers for
    // 16 entries: the set comparison below would still pass, and the size comparison would fail.
    // An entry nobody read fails the set comparison instead.
    std::multiset<qint64> all(read[0].begin(), read[0].end());
    all.insert(read[1].begin(), read[1].end());
    QCOMPARE(std::set<qint64>(all.begin(), all.end()), stored);
    QCOMPARE(all.size(), stored.size());
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM documentos_texto WHERE estado = 'indexado'"),
             QByteArray("16"));
}

// Plays two copies by hand on one entry: held, lease run out, taken over, and given up. A copy
// that lost its claim must learn it from store() returning false.
void tst_ContentIndexer::claimOfAnotherCopyIsLeftAlone()
{
    IndexFixture fixture;
    const qint64 entry = fixture.store("nota.txt", "texto");
    Copy a(fixture.settings(), QStringLiteral("A"));
    Copy b(fixture.settings(), QStringLiteral("B"));
    TextTable& copyA = *a.table;
    TextTable& copyB = *b.table;

    const auto claimA = copyA.claim(false, 600);
    QVERIFY(claimA);
    QCOMPARE(claimA->entry, entry);
    QVERIFY(!copyB.claim(false, 600));
    // Asking for the entry by its number does not get round the other copy's claim either.
    QVERIFY(!copyB.claim(false, 600, entry));
    // A copy that died holding it: once its lease is over, another takes it.
    fixture.database.exec("UPDATE documentos_texto SET reclamado_hasta = NOW() - INTERVAL 1 SECOND");
    const auto claimB = copyB.claim(false, 600);
    QVERIFY(claimB);
    // The late result arrives while B holds the entry. It must be refused and leave the row alone,
    // or B's store would compete with text from a claim that is over.
    QVERIFY(!copyA.store(*claimA, TextTable::State::Indexed, "de A", {}));
    QVERIFY(copyB.store(*claimB, TextTable::State::Indexed, "de B", {}));
    QCOMPARE(fixture.textRow(entry)[1].bytes, QByteArray("de B"));
    // A claim given up is free at once.
    fixture.database.exec("UPDATE documentos SET ficherocontenido = 'otro' WHERE codigo = " + QByteArray::number(entry));
    // The new content has made the entry waiting again, so it can be claimed although B has
    // already stored a text for it.
    const auto again = copyA.claim(false, 600);
    QVERIFY(again);
    copyA.release(*again);
    // The lease A was given has not run out; only the release makes this claim possible.
    QVERIFY(copyB.claim(false, 600));
}

// The UPDATE falls between claim and store, as when somebody replaces a file while the extractor
// works on the old bytes. Storing then would file the old text under the new file, so store() has
// to refuse and the entry has to stay waiting.
void tst_ContentIndexer::textOfAFileChangedWhileReadIsNotStored()
{
    IndexFixture fixture;
    const qint64 entry = fixture.store("nota.txt", "primera versión");
    Copy copy(fixture.settings(), QStringLiteral("A"));
    TextTable& table = *copy.table;
    const auto claim = table.claim(false, 600);
    QVERIFY(claim);
    fixture.database.exec("UPDATE documentos SET ficherocontenido = 'segunda versión' WHERE codigo = " +
                          QByteArray::number(entry));
    QVERIFY(!table.store(*claim, TextTable::State::Indexed, "primera versión", {}));
    QCOMPARE(fixture.textRow(entry)[0].bytes, QByteArray("pendiente"));
    QVERIFY(fixture.textRow(entry)[1].isNull);
}

void tst_ContentIndexer::entriesWithoutARowAreFound()
{
    // A bare TestDatabase, because IndexFixture would make the table before the two entries are
    // inserted.
    TestDatabase database;
    database.exec("INSERT INTO documentos (ficherorutafisica, ficherocontenido) VALUES ('a.txt', 'antes'), "
                  "('b.txt', 'de la tabla')");
    // Entries stored before the table are waiting once it is made.
    database.addTextTable();
    QCOMPARE(database.scalar("SELECT COUNT(*) FROM documentos_texto WHERE estado = 'pendiente'"), QByteArray("2"));
    // A row lost (the table emptied by hand) is given back.
    database.exec("DELETE FROM documentos_texto");
    Indexer copy(database.settings(), realExtractor(), QStringLiteral("prueba"));
    // Deleting from documentos_texto fires no trigger of documentos, so the rows come back only
    // through this call. It returns how many it added.
    QCOMPARE(copy.indexer->addMissingEntries(), 2);
    QCOMPARE(copy.indexer->waitingCount(), qint64(2));
}

void tst_ContentIndexer::writesToDocumentosNeverFailBecauseOfIt()
{
    IndexFixture fixture;
    fixture.store("a.txt", "uno");
    // The table gone, the triggers stay: a copy on Windows still stores,
    // changes and deletes as before.
    fixture.database.exec("DROP TABLE documentos_texto");
    fixture.database.exec("INSERT INTO documentos (ficherodescripcion, ficherocontenido) VALUES ('nueva', 'dos')");
    // Changes the key as well as the file, so the trigger is tried with an old and a new codigo.
    // Both entries move up by 10.
    fixture.database.exec("UPDATE documentos SET ficherocontenido = 'tres', codigo = codigo + 10");
    fixture.database.exec("DELETE FROM documentos WHERE ficherodescripcion = 'nueva'");
    // Two entries were stored and nueva was deleted, which leaves one.
    QCOMPARE(fixture.database.rowCount(), 1);
    // Made again, the table holds every entry again.
    fixture.database.addTextTable();
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM documentos_texto"), QByteArray("1"));
}

void tst_ContentIndexer::scriptLeavesOtherTriggersAlone()
{
    IndexFixture fixture;
    // Stands for a table of somebody else's, filled by a trigger on documentos that the script
    // does not know.
    fixture.database.exec("CREATE TABLE registro (codigo BIGINT)");
    fixture.database.exec("CREATE TRIGGER documentos_historial_prueba AFTER INSERT ON documentos FOR EACH ROW "
                          "INSERT INTO registro VALUES (NEW.codigo)");
    const auto triggers = [&fixture] {
        return fixture.database
            .scalar("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() AND "
                    "EVENT_OBJECT_TABLE = 'documentos'")
            .toInt();
    };
    // The fixture made the text table already; the test database may keep
    // history too. Running the script again neither adds a trigger nor drops one.
    const int before = triggers();
    // Run twice, as an administrator may.
    fixture.database.addTextTable();
    fixture.database.addTextTable();
    const qint64 entry = fixture.store("a.txt", "uno");
    // One insert was made since this trigger was created, so registro holds one row. The same
    // insert must also have fired the text table's trigger, which the next check shows.
    QCOMPARE(fixture.database.scalar("SELECT codigo FROM registro").toLongLong(), entry);
    QCOMPARE(fixture.textRow(entry)[0].bytes, QByteArray("pendiente"));
    QCOMPARE(triggers(), before);
}

void tst_ContentIndexer::commandLineShowsProgressStopsAndGoesOn()
{
    IndexFixture fixture;
    // Read by the hostile extractor, this file holds it up for a minute;
    // read by the real one, it is plain text.
    const qint64 slow = fixture.store("lento.txt", "dormir 60");
    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);
    // The signal is raised while the main thread is inside runCommandLineIndexing. That function
    // must have its handler installed by then, since the default action of SIGINT ends the whole
    // process.
    std::thread interrupt([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        std::raise(SIGINT);
    });
    const int stopped = runCommandLineIndexing(fixture.settings(), hostileExtractor(), out, err);
    // Joined before the first check: a failing QCOMPARE returns from the test, and destroying a
    // thread that can still be joined calls std::terminate.
    interrupt.join();
    // The shell's convention for a run ended by a signal: 128 plus 2, the number of SIGINT.
    QCOMPARE(stopped, 130);
    QVERIFY2(output.contains(QStringLiteral("Entradas por leer: 1")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("Detenido: 0 indexadas; quedan 1")), qPrintable(output));
    // Left for the next run, not held.
    QCOMPARE(fixture.textRow(slow)[0].bytes, QByteArray("pendiente"));
    QVERIFY(fixture.textRow(slow)[3].isNull);

    // The stream keeps writing to this same string, so clearing it keeps the first run's lines out
    // of the checks below.
    output.clear();
    QCOMPARE(runCommandLineIndexing(fixture.settings(), realExtractor(), out, err), 0);
    // The count is that of the stored text: "dormir 60" has 6 letters, a space and 2 digits, which
    // makes 9.
    QVERIFY2(output.contains(QStringLiteral("[1/1] %1 «lento.txt»: indexado (9 caracteres)").arg(slow)),
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("Terminado: 1 indexadas, 0 sin texto, 0 fallidas.")), qPrintable(output));
    QVERIFY(errors.isEmpty());
}

void tst_ContentIndexer::commandLineWithoutTheTable()
{
    TestDatabase database;
    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);
    // Exit code 2 tells a missing table apart from a finished run, 0, and an interrupted one, 130.
    // The message has to name the script that makes the table.
    QCOMPARE(runCommandLineIndexing(database.settings(), realExtractor(), out, err), 2);
    QVERIFY2(errors.contains(QStringLiteral("scripts/texto.sql")), qPrintable(errors));
}

QTEST_MAIN(tst_ContentIndexer)
#include "tst_contentindexer.moc"
