// Item 4: a new record with a large attachment, through the table and bare.
#include "bench/Measurements.h"
#include "bench/Workload.h"

#include <sys/resource.h>

#include <cstdio>

namespace bench {

namespace {

// The count covers the whole process since it started, so a single reading says little: probePost
// takes one before the store and one after it and prints the difference.
long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

}

// Child side of measurePostMemory, which looks these key=value figures up by name, so a renamed
// key breaks the parent. Both variants open the same connections and the same table, so that their
// baselines are alike and only the store differs.
int probePost(const Environment& env, const Options& options, bool bare)
{
    OpenConnection open(env, env.database);
    MysqlHandle raw = connectRaw(env, env.database);
    DocumentTable table(open.connection);
    table.setAfterInsert(stampCreationDate);
    table.open();
    table.last();
    // Read before the document is built: the growth then counts the record itself as well as the
    // copies made while storing it.
    const qint64 baseline = currentRssKib();
    // Opening the table may already have peaked higher than the store will; without the reset that
    // older peak would be reported as the store's.
    if (!resetPeakRss())
        fail(QStringLiteral("cannot reset the peak RSS through /proc/self/clear_refs"));
    const qint64 peakBefore = peakRssKib();
    qint64 recordBytes = 0;
    {
        const NewDocument document = newDocument(options.postMib * 1024 * 1024);
        recordBytes = document.content.size() + document.description.size() + document.path.size() +
                      document.creationDate.size() + document.remark.size();
        const long faultsBefore = minorFaults();
        const Stopwatch watch;
        // Stays 0 when the record goes through the table; only the bare branch below uses it.
        const quint64 id = bare ? insertBare(raw.get(), document) : 0;
        if (!bare)
            postThroughTable(table, document);
        const Sample sample = watch.stop();
        // Printed before the clean-up, so that deleting the record adds nothing to the peak or to
        // the faults.
        std::printf("peak_kib=%lld\nseconds=%.6f\ncpu_seconds=%.6f\nminor_faults=%ld\n", (long long)peakRssKib(),
                    sample.wall, sample.cpu, minorFaults() - faultsBefore);
        // The bare record was written behind the table's back and has to be deleted by its number;
        // the other one goes through the table that posted it.
        if (bare)
            rawExecute(raw.get(), "DELETE FROM documentos WHERE codigo = " + QByteArray::number(id));
        else
            table.deleteRecord();
    }
    std::printf("baseline_kib=%lld\npeak_after_reset_kib=%lld\nrecord_bytes=%lld\n", (long long)baseline,
                (long long)peakBefore, (long long)recordBytes);
    return 0;
}

// Only the store is timed. The check, the deletion and the wait for the purge come after the watch
// stops, yet before the turn ends, so that one contender's clean-up does not run into the next
// one's time.
void measurePost(Run& run, DocumentTable& table, const NewDocument& document)
{
    MYSQL* raw = run.raw;
    MYSQL* admin = run.admin;
    Contender post{QStringLiteral("insert() + fields + post()"), [&table, &document, admin] {
                       const Stopwatch watch;
                       postThroughTable(table, document);
                       const Sample sample = watch.stop();
                       // Compares lengths, not contents: enough to notice an attachment cut short
                       // or missing.
                       if (table.tTablaficherocontenido.asBytes().size() != document.content.size())
                           fail(QStringLiteral("the posted record lost its attachment"));
                       table.deleteRecord();
                       waitForPurge(admin);
                       return sample;
                   }};
    Contender bare{QStringLiteral("bare prepared INSERT, long data"), [raw, admin, &document] {
                       const Stopwatch watch;
                       const quint64 id = insertBare(raw, document);
                       const Sample sample = watch.stop();
                       rawExecute(raw, "DELETE FROM documentos WHERE codigo = " + QByteArray::number(id));
                       waitForPurge(admin);
                       return sample;
                   }};
    alternate({&post, &bare}, run.options.reps, QStringLiteral("post"), true);
    const QString item = itemLabel(4, QStringLiteral("Post, %1 MiB attachment").arg(run.options.postMib));
    run.report.time(item, post, &bare, 1.2, true);
    run.report.time(item, bare, nullptr, std::nullopt);
}

void measurePostMemory(Run& run)
{
    // Each in a process of its own, so that neither runs under allocator
    // settings the other made (the worker transfers tune the C library's).
    say(QStringLiteral("memory and CPU of post, each in a process of its own"));
    // No function to run: the samples come from child processes and are pushed by hand below, so
    // these two must not be handed to alternate().
    Contender posts{QStringLiteral("insert() + fields + post()"), {}};
    Contender bares{QStringLiteral("bare prepared INSERT, long data"), {}};
    std::map<QString, QString> firstMemory[2];
    // Between 1 and 5 rounds: 20 asked for gives 5, and 0 gives 1, since the memory figures below
    // need a first round.
    const int reps = std::max(1, std::min(run.options.reps, 5));
    for (int rep = 0; rep < reps; ++rep)
        for (const bool ours : {true, false}) {
            const auto probe = runSelf({QStringLiteral("--only"), ours ? QStringLiteral("post") : QStringLiteral("post-bare"),
                                        QStringLiteral("--post-mib"), QString::number(run.options.postMib)});
            (ours ? posts : bares)
                .samples.push_back({probe.at(QStringLiteral("seconds")).toDouble(),
                                    probe.at(QStringLiteral("cpu_seconds")).toDouble()});
            say(QStringLiteral("post %1 rep %2: %3 minor page faults")
                    .arg(ours ? QStringLiteral("ours") : QStringLiteral("bare"))
                    .arg(rep + 1)
                    .arg(probe.at(QStringLiteral("minor_faults"))));
            if (rep == 0)
                firstMemory[ours ? 0 : 1] = probe;
        }
    run.report.time(itemLabel(4, QStringLiteral("Post, each in a process of its own")), posts, &bares, std::nullopt, true);
    run.report.time(itemLabel(4, QStringLiteral("Post, each in a process of its own")), bares, nullptr, std::nullopt);
    for (const bool ours : {true, false}) {
        const auto& postMemory = firstMemory[ours ? 0 : 1];
        // With a peak of 153600 KiB over a baseline of 51200 the growth is 100 MiB; a record of 64
        // MiB then shows as 64 + 36 and misses its limit of 96.
        const double growth = kibToMib(postMemory.at(QStringLiteral("peak_kib"))) -
                              kibToMib(postMemory.at(QStringLiteral("baseline_kib")));
        const double record = postMemory.at(QStringLiteral("record_bytes")).toDouble() / mib;
        run.report.memory(
            itemLabel(4, QStringLiteral("Post, peak RSS over the open table")),
            ours ? QStringLiteral("insert() + fields + post()") : QStringLiteral("bare prepared INSERT, long data"),
            growth, QStringLiteral("record %1 MiB + %2 MiB").arg(record, 0, 'f', 1).arg(growth - record, 0, 'f', 1),
            ours ? QStringLiteral("≤ record + 32 = %1 MiB").arg(record + 32, 0, 'f', 1) : QStringLiteral("—"),
            ours ? std::optional<bool>(growth <= record + 32) : std::nullopt);
    }
}

}
