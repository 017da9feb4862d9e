// Items 1, 2 and 7 and the growth table: the open against the bare loops,
// its peak, and its cost as the attachments grow.
#include "bench/Measurements.h"
#include "bench/Workload.h"

#include <cstdio>

namespace bench {

// The lambdas keep a reference to the connection and the bare MYSQL pointer, so both must outlive
// this object and any copy of its contenders.
OpenContenders::OpenContenders(DbConnection& connection, MYSQL* raw)
{
    // Each run opens a new table, so no run finds rows loaded by the one before. The table is
    // built before the watch starts and destroyed after it stops; only open() is timed.
    open = {QStringLiteral("DocumentTable::open()"), [&connection] {
                DocumentTable documents(connection);
                const Stopwatch watch;
                documents.open();
                return watch.stop();
            }};
    bareA = {QStringLiteral("(a) bare loop"), [raw] {
                 const Stopwatch watch;
                 scanDiscard(raw);
                 return watch.stop();
             }};
    keepB = {QStringLiteral("(b) std::string loop"), [raw] {
                 const Stopwatch watch;
                 // The strings stay alive until the sample is taken, so freeing them is not part
                 // of the time.
                 const std::vector<std::string> values = scanKeep(raw);
                 const Sample sample = watch.stop();
                 return sample;
             }};
}

// Prints its figures as key=value lines, among them the peak_kib and stored_bytes that the memory
// items look up by name. The order of the steps matters, since each figure describes the process
// up to that point.
int probeTable(const Environment& env, bool refresh)
{
    OpenConnection open(env, env.database);
    DocumentTable table(open.connection);
    // The level before any row is read: with 20,000 KiB here and 520,000 in rss_open_kib, the open
    // added 500,000.
    std::printf("rss_connected_kib=%lld\n", (long long)currentRssKib());
    table.open();
    // The peak never goes down, so it is read right after open(), before refresh() or the count
    // below can raise it.
    std::printf("peak_open_kib=%lld\nrss_open_kib=%lld\n", (long long)peakRssKib(), (long long)currentRssKib());
    if (refresh) {
        table.refresh();
        std::printf("rss_refresh_kib=%lld\n", (long long)currentRssKib());
    }
    qint64 rows = 0;
    // Fills `rows` as well as returning the bytes, so it must run before the printf that shows
    // both.
    const qint64 bytes = storedBytesOf(table, rows);
    std::printf("peak_kib=%lld\nrows=%lld\nstored_bytes=%lld\n", (long long)peakRssKib(), (long long)rows,
                (long long)bytes);
    return 0;
}

// The counterpart of probeTable() for loop (b): the values are still held when the peak is
// printed. The bytes are the sum of size(), without the strings' own overhead, which shows as the
// gap between peak and stored bytes.
int probeKeep(const Environment& env)
{
    MysqlHandle raw = connectRaw(env, env.database);
    std::printf("rss_connected_kib=%lld\n", (long long)currentRssKib());
    const std::vector<std::string> values = scanKeep(raw.get());
    qint64 bytes = 0;
    for (const std::string& value : values)
        bytes += qint64(value.size());
    std::printf("peak_kib=%lld\nvalues=%lld\nstored_bytes=%lld\n", (long long)peakRssKib(),
                (long long)values.size(), (long long)bytes);
    return 0;
}

// Prints one row of the growth table for the current catalogue. Only the memory limit decides the
// exit code; the times are shown without a verdict.
int runGrowth(const Options& options)
{
    const Environment env = environment();
    OpenConnection open(env, env.database);
    MysqlHandle raw = connectRaw(env, env.database);
    const ScanTotals totals = scanDiscard(raw.get());
    OpenContenders c(open.connection, raw.get());
    alternate({&c.open, &c.bareA, &c.keepB}, options.reps, QStringLiteral("growth"));
    // Measured in a process of its own, because this one has already run loop (b) and its peak
    // would include those strings.
    const auto memory = runSelf({QStringLiteral("--only"), QStringLiteral("open")});
    const double stored = double(totals.bytes) / mib;
    const double peak = kibToMib(memory.at(QStringLiteral("peak_kib")));
    // A tenth over the stored bytes plus 64 MiB: with 1,000 MiB stored the limit is 1,164, so a
    // peak of 1,100 passes and one of 1,170 misses. measureOpenMemory() uses the same formula;
    // change both together.
    const double limit = 1.10 * stored + 64;
    std::printf("| %lld | %.1f | %.3f | %.3f | %.3f | %.2f | %.2f | %.1f | %.3f | %.1f | %s |\n",
                (long long)totals.rows, stored, median(c.open.walls()), median(c.bareA.walls()),
                median(c.keepB.walls()), pairedRatio(c.open, c.keepB), pairedRatio(c.open, c.keepB, true), peak,
                peak / stored, limit, peak <= limit ? "PASS" : "MISS");
    return peak <= limit ? 0 : missedGoalExit;
}

void measureOpen(Run& run)
{
    const Environment& env = run.env;
    // --no-defaults has to be the client's first option, and keeps option files from changing the
    // run. The password travels in the environment, so it does not appear among the arguments. The
    // client has its own number of repetitions, clientReps.
    Contender cli{QStringLiteral("mariadb -B > /dev/null"), [&env] {
                      const ChildResult child = runChild(
                          {QStringLiteral("mariadb"), QStringLiteral("--no-defaults"), QStringLiteral("-B"),
                           QStringLiteral("-h"), env.host, QStringLiteral("-P"), QString::number(env.port),
                           QStringLiteral("-u"), env.user, env.database, QStringLiteral("-e"),
                           QString::fromUtf8(openStatement)},
                          {{"MYSQL_PWD", env.password.toUtf8()}}, true);
                      if (child.exitCode != 0)
                          fail(QStringLiteral("mariadb client failed"));
                      return childSample(child);
                  }, run.options.clientReps};
    OpenContenders& c = run.open;
    alternate({&c.open, &c.bareA, &c.keepB, &cli}, run.options.reps, QStringLiteral("open"));
    const QString item =
        itemLabel(1, QStringLiteral("Open (%1 rows, %2 MiB read)").arg(run.totals.rows).arg(run.stored, 0, 'f', 1));
    run.report.time(item, c.open, &c.keepB, 1.15, true);
    run.report.time(item, c.bareA, &c.keepB, std::nullopt, true);
    run.report.time(item, c.keepB, nullptr, std::nullopt);
    // With no client samples there is no ratio to work out, so the line is left out.
    if (!cli.samples.empty())
        run.report.time(item, cli, &c.keepB, std::nullopt, true);
}

void measureOpenMemory(Run& run)
{
    say(QStringLiteral("memory of open"));
    const auto openMemory = runSelf({QStringLiteral("--only"), QStringLiteral("open")});
    const double openPeak = kibToMib(openMemory.at(QStringLiteral("peak_kib")));
    const double openLimit = 1.10 * run.stored + 64;
    // Checks that the table holds as many bytes as the server sent; otherwise a low peak could
    // come from values that were not loaded.
    if (openMemory.at(QStringLiteral("stored_bytes")).toLongLong() != run.totals.bytes)
        fail(QStringLiteral("the table holds %1 bytes, the server sent %2")
                 .arg(openMemory.at(QStringLiteral("stored_bytes")))
                 .arg(run.totals.bytes));
    // Loop (b) gives the scale for the open's peak: 1,100 MiB against 1,250 is reported as 0.880 ×
    // (b).
    const auto keepMemory = runSelf({QStringLiteral("--only"), QStringLiteral("keep")});
    const double keepPeak = kibToMib(keepMemory.at(QStringLiteral("peak_kib")));
    const QString item = itemLabel(2, QStringLiteral("Open, peak RSS (stored %1 MiB)").arg(run.stored, 0, 'f', 1));
    run.report.memory(item, QStringLiteral("process doing only open()"), openPeak,
                      QStringLiteral("%1 × stored; %2 × (b)")
                          .arg(openPeak / run.stored, 0, 'f', 3)
                          .arg(openPeak / keepPeak, 0, 'f', 3),
                      QStringLiteral("≤ 1.10 × stored + 64 = %1 MiB").arg(openLimit, 0, 'f', 1),
                      openPeak <= openLimit);
    run.report.memory(item, QStringLiteral("process doing only (b)"), keepPeak,
                      QStringLiteral("%1 × stored").arg(keepPeak / run.stored, 0, 'f', 3), QStringLiteral("—"),
                      std::nullopt);
}

// Opens two catalogues with the same entries, one with ten times the attachment bytes. If open()
// read the attachments, both its time and its peak would grow with them.
void measureFlatCost(Run& run)
{
    const Environment& env = run.env;
    if (env.smallDatabase.isEmpty())
        return;
    OpenConnection small(env, env.smallDatabase);
    // Takes only the function from the open contender, not its samples, so those of item 1 do not
    // mix with these.
    Contender full{QStringLiteral("open(), catalogue"), run.open.open.run};
    Contender tenth{QStringLiteral("open(), same entries, 1/10 of the attachment bytes"), [&small] {
                        DocumentTable documents(small.connection);
                        const Stopwatch watch;
                        documents.open();
                        return watch.stop();
                    }};
    alternate({&full, &tenth}, run.options.reps, QStringLiteral("flat cost"));
    const QString item = itemLabel(7, QStringLiteral("Open, 10 × the attachment bytes"));
    run.report.time(item, full, &tenth, 1.1, true);
    run.report.time(item, tenth, nullptr, std::nullopt);

    say(QStringLiteral("memory of open, 1/10 of the attachment bytes"));
    const auto fullMemory = runSelf({QStringLiteral("--only"), QStringLiteral("open")});
    // The same probe, sent to the small catalogue by the environment variable alone, so the two
    // peaks differ only by the data.
    const auto tenthMemory = runSelf({QStringLiteral("--only"), QStringLiteral("open")},
                                     {{"DOSSAVA_BENCH_DB", env.smallDatabase.toUtf8()}});
    const double fullPeak = kibToMib(fullMemory.at(QStringLiteral("peak_kib")));
    const double tenthPeak = kibToMib(tenthMemory.at(QStringLiteral("peak_kib")));
    // The distance counts both ways: 512 against 505 MiB passes with 7, and 505 against 514 misses
    // with 9, though the full catalogue took less.
    run.report.memory(item + QStringLiteral(", peak RSS"), QStringLiteral("process doing only open(), catalogue"),
                      fullPeak, QStringLiteral("%1 MiB over 1/10 of the bytes").arg(fullPeak - tenthPeak, 0, 'f', 1),
                      QStringLiteral("within 8 MiB"), std::abs(fullPeak - tenthPeak) <= 8);
    run.report.memory(item + QStringLiteral(", peak RSS"), QStringLiteral("the same, 1/10 of the attachment bytes"),
                      tenthPeak, QString(), QStringLiteral("—"), std::nullopt);
}

}
