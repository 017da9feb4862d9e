// Measures the store's open, refresh and post and the attachment download
// against bare client loops and tools; bench/run drives it. Each item of the
// table has a file of its own (bench/Measure*.cpp).
#include "bench/Catalogue.h"
#include "bench/Measurements.h"
#include "bench/Workload.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

using namespace bench;

namespace {

// A probe: one thing on its own, then the peak.
int runOnly(const Options& options)
{
    const Environment env = environment();
    // Printed before the probe does its work, as the baseline to hold its peak against.
    std::printf("rss_start_kib=%lld\n", (long long)currentRssKib());
    const QString& only = options.only;
    // Names that share a probe differ in the flag passed: "refresh" gives true and "open" gives
    // false. The post and download pairs below work the same way, with true for the bare variant.
    if (only == QLatin1String("open") || only == QLatin1String("refresh"))
        return probeTable(env, only == QLatin1String("refresh"));
    if (only == QLatin1String("scale-refresh"))
        return probeScaleRefresh(env);
    if (only == QLatin1String("keep"))
        return probeKeep(env);
    if (only == QLatin1String("post") || only == QLatin1String("post-bare"))
        return probePost(env, options, only == QLatin1String("post-bare"));
    if (only == QLatin1String("download") || only == QLatin1String("download-bare"))
        return probeDownload(env, options, only == QLatin1String("download-bare"));
    fail(QStringLiteral("unknown --only %1").arg(only));
}

int runFill(const Options& options)
{
    const Environment env = environment();
    // The size option is in MiB and the catalogue takes bytes: 3 becomes 3145728.
    const Catalogue catalogue(options.entries, options.totalMib * 1024 * 1024, options.seed);
    MysqlHandle raw = connectRaw(env, env.database);
    // The clock starts after connecting and stops before the attachment bytes are added up, so the
    // rate covers the filling alone.
    const double start = monotonicSeconds();
    catalogue.fill(raw.get(), options.from, options.to);
    const double elapsed = monotonicSeconds() - start;
    const qint64 bytes = catalogue.attachmentBytes(options.from, options.to);
    // The first entry is printed counting from one: from 0 and to 100 reads as "entries 1..100".
    say(QStringLiteral("filled entries %1..%2, %3 MiB of attachments in %4 s (%5 MiB/s)")
            .arg(options.from + 1)
            .arg(options.to)
            .arg(double(bytes) / mib, 0, 'f', 1)
            .arg(elapsed, 0, 'f', 1)
            .arg(double(bytes) / mib / elapsed, 0, 'f', 0));
    return 0;
}

// Needs no server: neither the environment nor a connection is asked for, unlike the other
// measuring modes here.
int runFind(const Options& options)
{
    Report report;
    measureFind(report, options.reps);
    report.print();
    return report.exitStatus();
}

// Which modes of bench/run the items asked for need: "run", "scale" or both.
int printGroups(const Options& options)
{
    // True when at least one item of the group was asked for. A group that is not needed prints as
    // an empty string but keeps its separator, so "scale" alone comes out with one space before it
    // and two after; a reader should split on blanks and not count columns.
    const auto any = [&options](const std::set<int>& items) {
        return std::any_of(items.begin(), items.end(), [&options](int item) { return options.wants(item); });
    };
    // The TLS item needs a second server, one that gives TLS.
    std::printf("%s %s %s %s\n", any(runItems()) ? "run" : "", any(scaleItems()) ? "scale" : "",
                any(textItems()) ? "text" : "", options.wants(43) ? "tls" : "");
    return 0;
}

int runAll(const Options& options)
{
    const Environment env = environment();
    Report report;
    // Three separate connections: the program's own, which is what gets measured, a raw one for
    // the bare references, and another raw one for administration.
    OpenConnection open(env, env.database);
    MysqlHandle raw = connectRaw(env, env.database);
    MysqlHandle admin = connectRaw(env, env.database);
    OpenContenders contenders(open.connection, raw.get());
    // The run takes bare pointers from the two handles, so they must outlive it; being declared
    // later, it is destroyed first. The empty totals and the 0 are filled in just below, before a
    // measurement reads them.
    Run run{env, options, report, open.connection, raw.get(), admin.get(), {}, 0, contenders};

    run.totals = scanDiscard(raw.get());
    run.stored = double(run.totals.bytes) / mib;
    // SUM over no rows is NULL, which COALESCE turns into 0, so an empty catalogue still prints a
    // number.
    const QByteArray attachments =
        rawScalar(raw.get(), "SELECT COALESCE(SUM(LENGTH(ficherocontenido)), 0) FROM documentos");
    say(QStringLiteral("catalogue: %1 rows, %2 MiB of values (%3 MiB of attachments)")
            .arg(run.totals.rows)
            .arg(run.stored, 0, 'f', 1)
            .arg(attachments.toDouble() / mib, 0, 'f', 1));

    auto wants = [&options](int item) { return options.wants(item); };
    if (wants(1))
        measureOpen(run);
    if (wants(2))
        measureOpenMemory(run);
    if (wants(3)) {
        measureRefresh(run);
        settle();
        measureRefreshMemory(run);
    }
    // Posting and downloading share one document and one open table, built only if either item is
    // wanted. The block closes before measurePostMemory, so this process no longer holds the large
    // document by then.
    if (wants(4) || wants(5)) {
        const NewDocument document = newDocument(options.postMib * 1024 * 1024);
        DocumentTable table(open.connection);
        // Has to be in place before the first insert, since postThroughTable does not set the date
        // itself.
        table.setAfterInsert(stampCreationDate);
        table.open();
        table.last();
        if (wants(4))
            measurePost(run, table, document);
        if (wants(5))
            measureDownload(run, table, document);
    }
    if (wants(4))
        measurePostMemory(run);
    if (wants(9))
        measureEditPost(run);
    if (wants(6))
        measureStartup(run);
    if (wants(7))
        measureFlatCost(run);
    if (wants(8))
        measureFind(report, options.reps);
    // One call serves the three items, and the flags tell it which of them were asked for; the
    // batches below do the same with two.
    if (wants(16) || wants(17) || wants(40))
        measureTransferBox(run, wants(16), wants(17), wants(40));
    if (wants(18) || wants(19))
        measureBatches(run, wants(18), wants(19));
    if (wants(24))
        measureHistoryEdit(run);
    if (wants(25))
        measureHistoryReplace(run);
    if (wants(26))
        measureHistoryDelete(run);
    if (wants(27))
        measureHistoryOverhead(run);
    // Databases and labels are matched by position: the empty database first, then the filled one
    // labelled with the row count scanned above.
    if (wants(29))
        measureDistantLaunch(env, 29, {env.emptyDatabase, env.database},
                             {QStringLiteral("empty"), QStringLiteral("%1 entries").arg(run.totals.rows)}, options.reps,
                             report);
    if (wants(31))
        measureDistantCommands(env, options.reps, report);
    if (wants(43))
        measureDistantTls(env, options.reps, report);
    // At least 30 repetitions, whatever was asked: 10 becomes 30, while 50 stays 50.
    if (wants(44))
        measureExecuteDirect(env, std::max(options.reps, 30), report);

    // Printed once, after the last measurement. A DossavaError thrown earlier goes straight to the
    // handler in main, and this print is not reached.
    report.print();
    return report.exitStatus();
}

}

int main(int argc, char* argv[])
{
    // QCoreApplication::arguments() needs the application object, so it is made before the options
    // are parsed.
    QCoreApplication application(argc, argv);
    const Options options = parseOptions(QCoreApplication::arguments());
    try {
        // Looked at before the mode, so a probe name wins over whatever mode is set.
        if (!options.only.isEmpty())
            return runOnly(options);
        if (options.mode == QLatin1String("groups"))
            return printGroups(options);
        if (options.mode == QLatin1String("fill"))
            return runFill(options);
        if (options.mode == QLatin1String("growth"))
            return runGrowth(options);
        if (options.mode == QLatin1String("run"))
            return runAll(options);
        if (options.mode == QLatin1String("find"))
            return runFind(options);
        if (options.mode == QLatin1String("scale"))
            return runScale(options);
    } catch (const DossavaError& error) {
        fail(error.userMessage());
    }
    // Reached when no mode matched, since each branch above returns.
    fail(QStringLiteral("usage: dossava_bench run|growth|fill|find|scale|groups|--only open|keep|refresh|scale-refresh|post|post-bare|download|download-bare "
                        "[--reps N] [--client-reps N] [--entries N --total-mib M --from A --to B] [--post-mib M] "
                        "[--codigo N] [--items NAMES]"));
}
