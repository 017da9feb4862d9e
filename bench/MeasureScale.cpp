// Items 10 to 15 and 21, on catalogues of metadata only: env.database holds
// 1,000,000 entries and env.midDatabase 100,000. The launch against an empty
// table and against Qt's own form stack, the moves across a window edge, the
// refresh and the find, each against the bare client work it cannot avoid;
// item 41, the list exported (bench/MeasureExportList.cpp); and item 42,
// Compresión on a slow link (bench/MeasureCompression.cpp).
#include "bench/AbsentText.h"
#include "bench/EngineSteps.h"
#include "bench/KeysetReads.h"
#include "bench/Measurements.h"
#include "bench/Workload.h"

#include <cstdio>

namespace bench {

namespace {

// The peaks are the contender's own samples, so it must have been run before its median is asked
// for.
double medianPeak(const Contender& contender)
{
    return median(contender.peaks());
}

// The limit is a sum, not a ratio: with a reference median of 80 MiB and allowedMib 64, a peak of
// 144 passes and anything above it fails. Both contenders must already hold their samples.
void peakAbove(Report& report, const QString& item, const Contender& contender, const Contender& reference,
               double allowedMib)
{
    const double peak = medianPeak(contender);
    const double limit = medianPeak(reference) + allowedMib;
    report.memory(item, contender.name, peak,
                  QStringLiteral("%1 MiB above %2").arg(peak - medianPeak(reference), 0, 'f', 1).arg(reference.name),
                  QStringLiteral("≤ %1 + %2 = %3 MiB").arg(reference.name).arg(allowedMib, 0, 'f', 0).arg(limit, 0, 'f', 1),
                  peak <= limit);
}

// The comparison is strict, so equal peaks fail. It is made on the unrounded ratio: 0.996 is
// printed as 1.00 × and still passes.
void lighterThan(Report& report, const QString& item, const Contender& contender, const Contender& reference)
{
    const double peak = medianPeak(contender);
    const double ratio = peak / medianPeak(reference);
    report.memory(item, contender.name, peak, QStringLiteral("%1 × %2").arg(ratio, 0, 'f', 2).arg(reference.name),
                  QStringLiteral("< 1.00 ×"), ratio < 1.0);
}

// Runs every launch in one alternating series, then reports the same samples twice: against the
// empty table, and against Qt's form stack when its program is set.
void measureLaunch(const Environment& env, int reps, Report& report)
{
    Contender empty = programLaunch(env, QStringLiteral("program, empty table"), env.emptyDatabase);
    Contender mid = programLaunch(env, QStringLiteral("program, 100,000"), env.midDatabase);
    Contender full = programLaunch(env, QStringLiteral("program, 1,000,000"), env.database);
    std::vector<Contender*> contenders{&empty, &mid, &full};
    const bool withQt = !env.qtFormProgram.isEmpty();
    // Built even when there is no Qt program, because the list holds pointers and both must
    // outlive the alternate() call below. Without withQt they are never run and stay without
    // samples.
    Contender qtMid = qtFormLaunch(env, QStringLiteral("Qt form stack, 100,000"), env.midDatabase);
    Contender qtFull = qtFormLaunch(env, QStringLiteral("Qt form stack, 1,000,000"), env.database);
    if (withQt)
        contenders.insert(contenders.end(), {&qtMid, &qtFull});
    alternate(contenders, reps, QStringLiteral("window shown"), true);

    const QString item = itemLabel(10, QStringLiteral("Window shown (offscreen)"));
    report.time(item, empty, nullptr, std::nullopt, true);
    // The middle size is shown for comparison only and gets no limit; the full catalogue on the
    // next line is the one held to 1.5.
    report.time(item, mid, &empty, std::nullopt, true);
    report.time(item, full, &empty, 1.5, true);
    const QString memory = itemLabel(10, QStringLiteral("Window shown, peak RSS"));
    report.memory(memory, empty.name, medianPeak(empty), QString(), QStringLiteral("—"), std::nullopt);
    peakAbove(report, memory, mid, empty, 64);
    peakAbove(report, memory, full, empty, 64);
    // The empty-table rows are complete by now. Going on would take medians of the Qt contenders,
    // which have no samples in this case.
    if (!withQt) {
        say(QStringLiteral("no Qt form stack (scripts/install-deps --bench installs its driver); item 14 left out"));
        return;
    }
    const QString qtItem = itemLabel(14, QStringLiteral("Against Qt's form stack"));
    report.time(qtItem, mid, &qtMid, 1.0, true);
    report.time(qtItem, full, &qtFull, 1.0, true);
    report.time(qtItem, qtMid, &empty, std::nullopt, true);
    report.time(qtItem, qtFull, &empty, std::nullopt, true);
    const QString qtMemory = itemLabel(14, QStringLiteral("Against Qt's form stack, peak RSS"));
    lighterThan(report, qtMemory, mid, qtMid);
    lighterThan(report, qtMemory, full, qtFull);
    report.memory(qtMemory, qtMid.name, medianPeak(qtMid), QString(), QStringLiteral("—"), std::nullopt);
    report.memory(qtMemory, qtFull.name, medianPeak(qtFull), QString(), QStringLiteral("—"), std::nullopt);
}

// Everything inside the step counts towards the figure, so callers put the table on its starting
// entry before calling this. The step's return value is dropped; a step that has to check its
// result does so itself.
template <typename Step>
Sample timed(Step&& step)
{
    const Stopwatch watch;
    step();
    return watch.stop();
}

// The slowest of `moves` single moves: with `moves` the window's size, the one that crossed its edge.
template <typename Step>
Sample slowestOf(int moves, Step&& step)
{
    // The whole sample is kept rather than just its wall time, so its other figures belong to that
    // same move. With no moves the default sample comes back.
    Sample slowest;
    for (int i = 0; i < moves; ++i) {
        const Sample sample = timed(step);
        if (sample.wall > slowest.wall)
            slowest = sample;
    }
    return slowest;
}

// Times jumps to both ends first, then walks forwards and backwards a window at a time. The bare
// reads fetch as many rows as the table's window holds, so each pair compares the same amount of
// data.
void measureMoves(DocumentTable& table, MYSQL* raw, int count, Report& report)
{
    const int window = windowRows(table);
    KeysetReads keyset(raw, window);
    Contender first{QStringLiteral("Primero, from the last entry"), {}};
    Contender last{QStringLiteral("Último, from the first entry"), {}};
    Contender bareFirst{QStringLiteral("bare keyset read, first rows"), {}};
    Contender bareLast{QStringLiteral("bare keyset read, last rows"), {}};
    // Gives the first Último its starting point at the first entry. Later rounds need no such
    // step, since each ends its table moves with first().
    table.first();
    for (int i = 0; i < count; ++i) {
        last.samples.push_back(timed([&] { table.last(); }));
        first.samples.push_back(timed([&] { table.first(); }));
        bareLast.samples.push_back(timed([&] { keyset.last(); }));
        bareFirst.samples.push_back(timed([&] { keyset.first(); }));
    }
    const QString across = QStringLiteral(" across a window edge (slowest of each %1 moves)").arg(window);
    Contender next{QStringLiteral("Siguiente") + across, {}};
    Contender prior{QStringLiteral("Anterior") + across, {}};
    Contender bareAfter{QStringLiteral("bare keyset read, next rows"), {}};
    Contender bareBefore{QStringLiteral("bare keyset read, previous rows"), {}};
    // The walk is not rewound between rounds: with a window of 100, 200 rounds cover 20,000
    // entries, and each run of 100 moves continues where the last one stopped.
    table.first();
    for (int i = 0; i < count; ++i) {
        next.samples.push_back(slowestOf(window, [&] { table.next(); }));
        // Read outside the timing. Starting from the entry just reached makes the bare read
        // advance with the table instead of fetching the same page every round.
        const quint64 codigo = currentCodigo(table);
        bareAfter.samples.push_back(timed([&] { keyset.after(codigo); }));
    }
    // The forward walk ends only count × window entries from the start, so the backward one begins
    // at the far end, with the whole catalogue behind it.
    table.last();
    for (int i = 0; i < count; ++i) {
        prior.samples.push_back(slowestOf(window, [&] { table.prior(); }));
        const quint64 codigo = currentCodigo(table);
        bareBefore.samples.push_back(timed([&] { keyset.before(codigo); }));
    }
    const QString item = itemLabel(11, QStringLiteral("Moves, 1,000,000 entries (window of %1)").arg(window));
    report.tail(item, first, &bareFirst, 1.5, frameSeconds);
    report.tail(item, last, &bareLast, 1.5, frameSeconds);
    report.tail(item, next, &bareAfter, 1.5, frameSeconds);
    report.tail(item, prior, &bareBefore, 1.5, frameSeconds);
    for (const Contender* reference : {&bareFirst, &bareLast, &bareAfter, &bareBefore})
        report.tail(item, *reference, nullptr, 0, frameSeconds);
}

// Time is measured here, in alternation with a program launch, but memory in a process of its own:
// this one's peak already includes whatever ran before.
void measureRefresh(const Environment& env, DocumentTable& table, int reps, Report& report)
{
    Contender empty = programLaunch(env, QStringLiteral("program launch, empty table"), env.emptyDatabase);
    Contender refresh{QStringLiteral("Actualizar, 1,000,000 entries"), [&table] {
                          // Untimed: every repetition refreshes from the second entry, wherever
                          // the previous one left the table.
                          table.first();
                          table.next();
                          return timed([&] { table.refresh(); });
                      }};
    alternate({&empty, &refresh}, reps, QStringLiteral("refresh at scale"));
    const QString item = itemLabel(12, QStringLiteral("Actualizar"));
    report.time(item, refresh, &empty, 1.5, false);

    say(QStringLiteral("memory of refresh at scale"));
    const auto figures = runSelf({QStringLiteral("--only"), QStringLiteral("scale-refresh")});
    // These keys are the ones probeScaleRefresh prints. With 60 MiB connected, 75 open and a
    // refresh peak of 85, the open added 15 and the refresh 10, which is within the 16 allowed.
    // Only the refresh's share is judged.
    const double open = kibToMib(figures.at(QStringLiteral("rss_open_kib")));
    const double peak = kibToMib(figures.at(QStringLiteral("peak_refresh_kib")));
    const double openCost = open - kibToMib(figures.at(QStringLiteral("rss_connected_kib")));
    report.memory(item + QStringLiteral(", peak RSS"), QStringLiteral("process doing open() + refresh()"), peak,
                  QStringLiteral("%1 MiB above the open table (the open added %2 MiB)")
                      .arg(peak - open, 0, 'f', 1)
                      .arg(openCost, 0, 'f', 1),
                  QStringLiteral("no second copy: ≤ open + 16 MiB"), peak - open <= 16);
}

// The entry named "nº NNNNNNN" `ahead` entries after the current one, in the words the user would type.
QString codeOf(quint64 codigo)
{
    // Pads with zeros to seven digits: 61 gives "Nº 0000061" and 1000000 fills the width exactly.
    // The width is a minimum, so a longer number is not cut.
    return QStringLiteral("Nº %1").arg(codigo, 7, 10, QLatin1Char('0'));
}

void measureFind(DocumentTable& table, MYSQL* raw, int reps, Report& report)
{
    Contender none{QStringLiteral("Find, no match, 1,000,000 entries"), [&table] {
                       // Back to the first entry before the clock starts, so each repetition
                       // searches from the same place. A match stops the run, since a search that
                       // ended early would give a meaningless time.
                       table.first();
                       return timed([&] {
                           if (findNext(table, absentText))
                               fail(QStringLiteral("find: '%1' found something").arg(absentText));
                       });
                   }};
    Contender bare{QStringLiteral("bare server query, same predicate"), [raw] {
                       return timed([&] {
                           if (bareServerFind(raw, absentText, 0) != 0)
                               fail(QStringLiteral("bare find: '%1' found something").arg(absentText));
                       });
                   }};
    alternate({&none, &bare}, reps, QStringLiteral("find at scale"));
    const QString item = itemLabel(13, QStringLiteral("Find"));
    report.time(item, none, &bare, 1.5, true);
    report.time(item, bare, nullptr, std::nullopt);

    Contender near{QStringLiteral("Find, match 50 entries ahead"), [&table] {
                       table.first();
                       for (int i = 0; i < 10; ++i)
                           table.next();
                       // If the first codigo is 1, ten moves reach 11 and the target is 61,
                       // searched for as "Nº 0000061". This relies on codigos without gaps and on
                       // names that carry them.
                       const quint64 target = currentCodigo(table) + 50;
                       const Sample sample = timed([&] { findNext(table, codeOf(target)); });
                       // Stands in for the result of findNext, dropped above: a search that finds
                       // nothing or stops at another entry leaves a different codigo current.
                       if (currentCodigo(table) != target)
                           fail(QStringLiteral("find: '%1' did not reach %2").arg(codeOf(target)).arg(target));
                       return sample;
                   }};
    // At least 30 repetitions even when fewer are asked for, because the same samples also feed
    // the tail figure below.
    alternate({&near}, std::max(reps, 30), QStringLiteral("near find"));
    report.timeWithin(item, near, frameSeconds);
    report.tail(item, near, nullptr, 0, frameSeconds);
}

}

// Launches come first; then one table, opened once, serves the moves, refresh, find and export,
// each of which sets the position it needs. The bare reads have a connection of their own. The
// table is declared after its connection, so it is destroyed before it.
int runScale(const Options& options)
{
    const Environment env = environment();
    if (env.midDatabase.isEmpty() || env.startupProgram.isEmpty())
        fail(QStringLiteral("DOSSAVA_BENCH_MID_DB and DOSSAVA_BENCH_STARTUP must be set (bench/run sets them)"));
    Report report;
    // Items 10 and 14 race the same launches.
    if (options.wants(10) || options.wants(14))
        measureLaunch(env, options.reps, report);
    OpenConnection open(env, env.database);
    MysqlHandle raw = connectRaw(env, env.database);
    DocumentTable table(open.connection);
    table.open();
    if (options.wants(11))
        measureMoves(table, raw.get(), 200, report);
    if (options.wants(12))
        measureRefresh(env, table, options.reps, report);
    if (options.wants(13))
        measureFind(table, raw.get(), options.reps, report);
    if (options.wants(15))
        measureList(env, raw.get(), options.reps, report);
    if (options.wants(28))
        measureHistoryWindows(env, options.reps, report);
    if (options.wants(30))
        measureDistantLaunch(env, 30, {env.midDatabase, env.database},
                             {QStringLiteral("100,000"), QStringLiteral("1,000,000")}, options.reps, report);
    if (options.wants(41))
        measureExportList(env, open.connection, table, raw.get(), options.reps, report);
    if (options.wants(42))
        measureCompression(env, options.reps, report);
    report.print();
    return report.exitStatus();
}

// Prints one key=value line per figure for measureRefresh to read. The order is what gives them
// meaning: connected, then open, then refreshed.
int probeScaleRefresh(const Environment& env)
{
    OpenConnection open(env, env.database);
    DocumentTable table(open.connection);
    std::printf("rss_connected_kib=%lld\n", (long long)currentRssKib());
    table.open();
    std::printf("rss_open_kib=%lld\npeak_open_kib=%lld\n", (long long)currentRssKib(), (long long)peakRssKib());
    // The peak is a high-water mark. Without the reset, an open() that reached 200 MiB would hide
    // a refresh that reached 150, and the refresh would be charged with 200.
    if (!resetPeakRss())
        fail(QStringLiteral("cannot reset the peak RSS"));
    table.refresh();
    std::printf("peak_refresh_kib=%lld\n", (long long)peakRssKib());
    return 0;
}

}
