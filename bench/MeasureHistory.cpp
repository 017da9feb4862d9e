// Items 24 to 28: what keeping history (scripts/historial.sql) costs. The
// 48 MiB items work on two catalogues of their own, one keeping history and
// one not, beside the generated one on the same server; the overhead at
// 2,000 entries compares the small catalogue with its twin that keeps
// history; the history windows open on the 1,000,000-entry catalogue, whose
// history holds 1,000,000 versions.
#include "bench/Measurements.h"
#include "bench/Workload.h"

#include <algorithm>

namespace bench {

namespace {

// One side of a pairing: the program's table on a catalogue, and a raw
// connection to it for the set-up the timers leave out.
struct Side {
    // Opens the table at once, so a Side is ready for use when built: `table` does the work being
    // timed, while `raw` inserts documents and reads the history without going through it.
    Side(const Environment& env, const QString& database)
        : open(env, database), raw(connectRaw(env, database)), table(open.connection)
    {
        table.setAfterInsert(stampCreationDate);
        table.open();
    }

    // Adds `document` with its attachment and makes it the table's current record.
    void addCurrent(const NewDocument& document)
    {
        // The row goes in through the raw connection, so the open table knows nothing of it until
        // refresh(); only then can moveToKeyOf() find the new codigo. Callers do this before they
        // start a stopwatch.
        const quint64 codigo = insertBare(raw.get(), document);
        table.refresh();
        if (!table.moveToKeyOf({CellValue::of(QByteArray::number(codigo))}))
            fail(QStringLiteral("the document added is not in the table"));
    }

    // Must stay declared before `table`, which is built on `open.connection`: members are built in
    // this order and destroyed in reverse, so the connection is there first and goes last.
    OpenConnection open;
    MysqlHandle raw;
    DocumentTable table;
};

// COALESCE turns the NULL that MAX gives on an empty history into 0. The result is a mark:
// historyGrowth() counts the rows with an id above it.
qint64 lastHistoryId(MYSQL* raw)
{
    return rawScalar(raw, "SELECT COALESCE(MAX(id), 0) FROM documentos_historial").toLongLong();
}

// The rows the history gained after `since` of kind `kind`, and the bytes of
// their values (the file's included), as "rows bytes".
std::pair<qint64, qint64> historyGrowth(MYSQL* raw, qint64 since, const QByteArray& kind)
{
    // CONCAT_WS passes over NULL columns, where CONCAT would make the whole row NULL, and the file
    // has a COALESCE of its own for the same reason. The outer COALESCE covers SUM over no rows,
    // so that case gives "0 0". LENGTH counts bytes, not characters.
    const QByteArray figures = rawScalar(
        raw, "SELECT CONCAT(COUNT(*), ' ', COALESCE(SUM(LENGTH(CONCAT_WS('', id, codigo, cambio, momento, usuario, "
             "autor, campos, fichero, tamano_fichero, origen, codigo_anterior, ficherodescripcion, "
             "ficherorutafisica, fechaalta, observacion)) + COALESCE(LENGTH(ficherocontenido), 0)), 0)) FROM "
             "documentos_historial WHERE cambio = '" + kind + "' AND id > " + QByteArray::number(since));
    // "3 750" becomes 3 rows and 750 bytes. value() gives an empty array for a part that is not
    // there, which converts to 0.
    const QList<QByteArray> parts = figures.split(' ');
    return {parts.value(0).toLongLong(), parts.value(1).toLongLong()};
}

// Both catalogues are needed, as each of items 24 to 26 compares one with the other. The three
// functions ask this first and return before connecting to anything.
bool haveHistoryCatalogues(const Environment& env)
{
    if (!env.historyOnDatabase.isEmpty() && !env.historyOffDatabase.isEmpty())
        return true;
    say(QStringLiteral("no catalogues with and without history (bench/run makes them); items 24 to 26 left out"));
    return false;
}

// The same attachment with every byte changed: a file replaced by another.
QByteArray otherFile(const QByteArray& file)
{
    QByteArray other = file;
    // Complementing a byte always changes it (0x41 becomes 0xBE) and keeps the length, so
    // measureHistoryReplace() can count old files as rows times one size. The loop writes to the
    // copy; `file` keeps its bytes.
    for (char& byte : other)
        byte = char(~byte);
    return other;
}

// Times one edit of the current record, from edit() to the end of post(). `turn` must differ from
// call to call: it makes the text differ from the one stored before, so each post() has a change
// to write. The text is built before the watch starts.
Sample editRemarks(DocumentTable& table, int turn)
{
    const QString remark = QStringLiteral("Revisado por Begoña, nº %1").arg(turn);
    const Stopwatch watch;
    table.edit();
    table.tTablaobservacion.setAsString(remark);
    table.post();
    return watch.stop();
}

// A document with a large attachment on a catalogue that keeps history and
// on its twin that does not, current in both tables.
struct LargePair {
    // The same document goes into both catalogues, so the two sides differ in the history and not
    // in the data. With postMib at 48 the attachment is 48 × 1024 × 1024 = 50,331,648 bytes.
    explicit LargePair(const Run& run)
        : on(run.env, run.env.historyOnDatabase), off(run.env, run.env.historyOffDatabase),
          document(newDocument(run.options.postMib * 1024 * 1024))
    {
        on.addCurrent(document);
        off.addCurrent(document);
        // Read after the document is added, so whatever that insert left in the history lies at or
        // below the mark and is not counted as growth.
        since = lastHistoryId(on.raw.get());
    }

    Side on;
    Side off;
    NewDocument document;
    // The last history row before the measurement.
    qint64 since = 0;
};

// Subtracts the wall times sample by sample, so the two contenders must have been run in
// alternation for a pair to mean anything. Unpaired samples at the end of the longer list are
// dropped, and a difference can be negative. The result has no function to run; it only carries
// samples.
Contender differenceOf(const QString& name, const Contender& measured, const Contender& reference)
{
    Contender result{name, {}};
    for (size_t i = 0; i < std::min(measured.samples.size(), reference.samples.size()); ++i)
        result.samples.push_back({measured.samples[i].wall - reference.samples[i].wall});
    return result;
}

}

// Alternates the same edit on both sides of a LargePair, then checks in the history itself that
// each edit left one row and works out how much that row weighs.
void measureHistoryEdit(Run& run)
{
    if (!haveHistoryCatalogues(run.env))
        return;
    say(QStringLiteral("history: an edit of the remarks beside a %1 MiB attachment").arg(run.options.postMib));
    LargePair pair(run);
    // One counter per side, raised inside the contender, so it counts the edits really made,
    // whatever number of samples is kept. turns[0] is later held against the history rows.
    int turns[2] = {0, 0};
    Contender kept{QStringLiteral("edit() + remarks + post(), history kept"),
                   [&] { return editRemarks(pair.on.table, ++turns[0]); }};
    Contender none{QStringLiteral("the same, no history"), [&] { return editRemarks(pair.off.table, ++turns[1]); }};
    alternate({&kept, &none}, run.options.reps, QStringLiteral("history edit"), true);

    const auto [rows, bytes] = historyGrowth(pair.on.raw.get(), pair.since, "cambio");
    if (rows != turns[0])
        fail(QStringLiteral("%1 edits left %2 history rows").arg(turns[0]).arg(rows));
    const QString item = itemLabel(24, QStringLiteral("Edit of the remarks, %1 MiB attachment").arg(run.options.postMib));
    run.report.time(item, kept, &none, 1.2, true);
    run.report.time(item, none, nullptr, std::nullopt);
    // The byte count takes in ficherocontenido, so a history row that carried the attachment would
    // show here as megabytes. As an example, 20 rows with 6,000 bytes give 300 per edit.
    run.report.size(item, QStringLiteral("history grown per edit"), double(bytes) / double(rows),
                    QStringLiteral("values of %1 rows, no file bytes").arg(rows), 4096);
}

// Each turn swaps the attachment for another of the same size, on both sides, and the history is
// then asked for the rows and the old files it gained.
void measureHistoryReplace(Run& run)
{
    if (!haveHistoryCatalogues(run.env))
        return;
    say(QStringLiteral("history: a %1 MiB attachment replaced").arg(run.options.postMib));
    LargePair pair(run);
    // The record starts with the original content, so the changed file comes first. Turn 0 stores
    // files[0], turn 1 stores files[1], turn 2 files[0] again: no turn stores the bytes already
    // there. That is why the counters here start from 0 (`turns[0]++`), unlike those of the
    // remarks.
    const QByteArray files[2] = {otherFile(pair.document.content), pair.document.content};

    MYSQL* admin = run.admin;
    const auto replace = [admin, &files](DocumentTable& table, int turn) {
        const Stopwatch watch;
        table.edit();
        table.tTablaficherocontenido.setAsBytes(files[turn % 2]);
        table.tTablaficherorutafisica.setAsString(QStringLiteral("C:\\Planos\\versión %1.dwg").arg(turn));
        table.post();
        const Sample sample = watch.stop();
        // Waits once the sample is taken, so the wait is not timed and what one replacement leaves
        // to purge does not weigh on the next.
        waitForPurge(admin);
        return sample;
    };
    int turns[2] = {0, 0};
    Contender kept{QStringLiteral("edit() + file + post(), history kept"),
                   [&] { return replace(pair.on.table, turns[0]++); }};
    Contender none{QStringLiteral("the same, no history"), [&] { return replace(pair.off.table, turns[1]++); }};
    alternate({&kept, &none}, run.options.reps, QStringLiteral("history replace"), true);

    const auto [rows, bytes] = historyGrowth(pair.on.raw.get(), pair.since, "cambio");
    // Adds up the sizes the history recorded for replaced files, a second figure beside the bytes
    // really held. Ten replacements of 48 MiB must give 10 rows and 480 MiB here; both files have
    // the same length, so one size serves for all turns.
    const qint64 fileBytes = rawScalar(pair.on.raw.get(), "SELECT COALESCE(SUM(tamano_fichero), 0) FROM "
                                                          "documentos_historial WHERE fichero = 'sustituido' AND id > " +
                                                              QByteArray::number(pair.since))
                                 .toLongLong();
    const QString item = itemLabel(25, QStringLiteral("File replaced, %1 MiB").arg(run.options.postMib));
    run.report.time(item, kept, &none, 1.5, true);
    run.report.time(item, none, nullptr, std::nullopt);
    // Each replaced file kept once, by the server: the program sent the new one only.
    const bool once = rows == turns[0] && fileBytes == qint64(rows) * pair.document.content.size();
    run.report.memory(item, QStringLiteral("history grown per replacement"), double(bytes) / double(rows) / mib,
                      QStringLiteral("%1 rows, %2 MiB of old files").arg(rows).arg(double(fileBytes) / mib, 0, 'f', 1),
                      QStringLiteral("the old file, once"), once);
}

// The reference is not a delete without history but the least work that keeps the row: a copy into
// a side table and a DELETE, by plain statements on the other catalogue.
void measureHistoryDelete(Run& run)
{
    if (!haveHistoryCatalogues(run.env))
        return;
    say(QStringLiteral("history: Borrar of a document with a %1 MiB attachment").arg(run.options.postMib));
    Side on(run.env, run.env.historyOnDatabase);
    MysqlHandle bareSide = connectRaw(run.env, run.env.historyOffDatabase);
    MYSQL* bare = bareSide.get();
    // LIKE gives the side table the columns of documentos in the same order, which the INSERT ...
    // SELECT * below relies on. IF NOT EXISTS accepts a table left by a run that did not reach the
    // DROP.
    rawExecute(bare, "CREATE TABLE IF NOT EXISTS documentos_aparte LIKE documentos");
    const NewDocument document = newDocument(run.options.postMib * 1024 * 1024);
    MYSQL* admin = run.admin;

    Contender kept{QStringLiteral("deleteRecord(), history kept"), [&] {
                       // deleteRecord() takes the current record away, so every repetition adds a
                       // document of its own first. The insert and the wait for its purge come
                       // before the watch.
                       on.addCurrent(document);
                       waitForPurge(admin);
                       const Stopwatch watch;
                       on.table.deleteRecord();
                       const Sample sample = watch.stop();
                       waitForPurge(admin);
                       return sample;
                   }};
    Contender copied{QStringLiteral("bare copy to a side table and DELETE, one transaction"), [&] {
                         const QByteArray codigo = QByteArray::number(insertBare(bare, document));
                         waitForPurge(admin);
                         const Stopwatch watch;
                         // Copy and delete are committed together, and the COMMIT is inside the
                         // timed part because the server's work of making the change durable
                         // belongs to the cost.
                         rawExecute(bare, "START TRANSACTION");
                         rawExecute(bare, "INSERT INTO documentos_aparte SELECT * FROM documentos WHERE codigo = " + codigo);
                         rawExecute(bare, "DELETE FROM documentos WHERE codigo = " + codigo);
                         rawExecute(bare, "COMMIT");
                         const Sample sample = watch.stop();
                         waitForPurge(admin);
                         return sample;
                     }};
    alternate({&kept, &copied}, run.options.reps, QStringLiteral("history delete"), true);
    const QString item = itemLabel(26, QStringLiteral("Borrar, %1 MiB attachment").arg(run.options.postMib));
    run.report.time(item, kept, &copied, 1.2, true);
    run.report.time(item, copied, nullptr, std::nullopt);
    rawExecute(bare, "DROP TABLE documentos_aparte");
}

// Compares three things on the two small catalogues: the program's launch, moves through the table
// and an edit of the remarks. It needs both catalogues and the start-up program, and leaves the
// item out if one is missing.
void measureHistoryOverhead(Run& run)
{
    const Environment& env = run.env;
    if (env.smallHistoryDatabase.isEmpty() || env.smallDatabase.isEmpty() || env.startupProgram.isEmpty()) {
        say(QStringLiteral("no small catalogue with history (bench/run makes it); item 27 left out"));
        return;
    }
    say(QStringLiteral("history: launch, moves and an edit at %1 entries").arg(run.options.entries));
    const QString item = itemLabel(27, QStringLiteral("History kept, %1 entries").arg(run.options.entries));
    Contender launchKept = programLaunch(env, QStringLiteral("window shown, history kept"), env.smallHistoryDatabase);
    Contender launchNone = programLaunch(env, QStringLiteral("window shown, no history"), env.smallDatabase);
    alternate({&launchKept, &launchNone}, run.options.reps, QStringLiteral("launch with history"));
    run.report.time(item, launchKept, &launchNone, 1.1);

    Side on(env, env.smallHistoryDatabase);
    Side off(env, env.smallDatabase);
    // Across the window's edges both ways, as the navigator moves.
    const auto moves = [](DocumentTable& table) {
        // One sample covers 1 + 300 + 1 + 300 = 602 moves.
        const Stopwatch watch;
        table.last();
        for (int i = 0; i < 300; ++i)
            table.prior();
        table.first();
        for (int i = 0; i < 300; ++i)
            table.next();
        return watch.stop();
    };
    Contender movesKept{QStringLiteral("Último, 300 × Anterior, Primero, 300 × Siguiente, history kept"),
                        [&] { return moves(on.table); }};
    Contender movesNone{QStringLiteral("the same, no history"), [&] { return moves(off.table); }};
    alternate({&movesKept, &movesNone}, run.options.reps, QStringLiteral("moves with history"), true);
    run.report.time(item, movesKept, &movesNone, 1.1);

    // The moves leave the tables further down, so both go back to their first record;
    // editRemarks() does not move, and works on whatever record is current.
    on.table.first();
    off.table.first();
    int turns[2] = {0, 0};
    Contender editKept{QStringLiteral("edit() + remarks + post(), history kept"),
                       [&] { return editRemarks(on.table, ++turns[0]); }};
    Contender editNone{QStringLiteral("the same, no history"), [&] { return editRemarks(off.table, ++turns[1]); }};
    // At least 15 repetitions, even if fewer were asked for: with reps at 5 this runs 15.
    alternate({&editKept, &editNone}, std::max(run.options.reps, 15), QStringLiteral("edit with history"), true);
    run.report.time(item, editKept, &editNone, 1.1, true);
    run.report.time(item, editNone, nullptr, std::nullopt);
    // The median of the differences is not the difference of the medians. With 10, 20 and 30 ms
    // against 9, 12 and 28, the differences are 1, 8 and 2 and their median 2, while the medians
    // differ by 8.
    const Contender trigger = differenceOf(QStringLiteral("the triggers' cost per stored edit"), editKept, editNone);
    run.report.within(item, trigger.name, median(trigger.walls()), QStringLiteral("median, run by run"), std::nullopt);
}

// The windows are opened and timed in the probe's process; here its printed times are only
// gathered. Each repetition starts a new probe and asks for five openings, so 3 repetitions ask
// for 15 of each window.
void measureHistoryWindows(const Environment& env, int reps, Report& report)
{
    Contender history{QStringLiteral("Historial shown after Ctrl+H, an entry of 1,000 versions"), {}};
    Contender deleted{QStringLiteral("Documentos borrados shown, 100,000 entries"), {}};
    const int openings = 5;
    for (int i = 0; i < reps; ++i) {
        say(QStringLiteral("history windows at scale, repetition %1 of %2").arg(i + 1).arg(reps));
        const ChildResult child = runStartupProbe(env, env.database, {QStringLiteral("--history"), QString::number(openings)});
        const auto values = keyValues(child.output);
        // Both lists come from the same child's output, as times separated by commas. Empty parts
        // are skipped, so a trailing comma does not add a sample of 0.
        for (const auto& [key, contender] : {std::pair{QStringLiteral("history_open"), &history},
                                             std::pair{QStringLiteral("deleted_open"), &deleted}})
            for (const QString& value : values.at(key).split(u',', Qt::SkipEmptyParts))
                contender->samples.push_back({value.toDouble()});
    }
    const QString item = itemLabel(28, QStringLiteral("History windows, 1,000,000 entries, 1,000,000 versions"));
    report.timeWithin(item, history, 0.100);
    report.timeWithin(item, deleted, 0.100);
}

}
