// Item 4: a new record with a large attachment, through the table and bare.
#include "bench/Measurements.h"
#include "bench/Workload.h"

#include <cstdio>

namespace bench {

int probePost(const Environment& env, const Options& options, bool bare)
{
    OpenConnection open(env, env.database);
    MysqlHandle raw = connectRaw(env, env.database);
    DocumentTable table(open.connection);
    table.setAfterInsert(stampCreationDate);
    table.open();
    table.last();
    const qint64 baseline = currentRssKib();
    if (!resetPeakRss())
        fail(QStringLiteral("cannot reset the peak RSS through /proc/self/clear_refs"));
    const qint64 peakBefore = peakRssKib();
    qint64 recordBytes = 0;
    {
        const NewDocument document = newDocument(options.postMib * 1024 * 1024);
        recordBytes = document.content.size() + document.description.size() + document.path.size() +
                      document.creationDate.size() + document.remark.size();
        if (bare) {
            const quint64 id = insertBare(raw.get(), document);
            std::printf("peak_kib=%lld\n", (long long)peakRssKib());
            rawExecute(raw.get(), "DELETE FROM documentos WHERE codigo = " + QByteArray::number(id));
        } else {
            postThroughTable(table, document);
            std::printf("peak_kib=%lld\n", (long long)peakRssKib());
            table.deleteRecord();
        }
    }
    std::printf("baseline_kib=%lld\npeak_after_reset_kib=%lld\nrecord_bytes=%lld\n", (long long)baseline,
                (long long)peakBefore, (long long)recordBytes);
    return 0;
}

void measurePost(Run& run, DocumentTable& table, const NewDocument& document)
{
    MYSQL* raw = run.raw;
    MYSQL* admin = run.admin;
    Contender post{QStringLiteral("insert() + fields + post()"), [&table, &document, admin] {
                       const Stopwatch watch;
                       postThroughTable(table, document);
                       const Sample sample = watch.stop();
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
    const QString item = QStringLiteral("4. Post, %1 MiB attachment").arg(run.options.postMib);
    run.report.time(item, post, &bare, 1.2, true);
    run.report.time(item, bare, nullptr, std::nullopt);
}

void measurePostMemory(Run& run)
{
    say(QStringLiteral("memory of post"));
    for (const QString& mode : {QStringLiteral("post"), QStringLiteral("post-bare")}) {
        const auto postMemory = runSelf({QStringLiteral("--only"), mode, QStringLiteral("--post-mib"),
                                         QString::number(run.options.postMib)});
        const double growth = kibToMib(postMemory.at(QStringLiteral("peak_kib"))) -
                              kibToMib(postMemory.at(QStringLiteral("baseline_kib")));
        const double record = postMemory.at(QStringLiteral("record_bytes")).toDouble() / mib;
        const bool ours = mode == QLatin1String("post");
        run.report.memory(
            QStringLiteral("4. Post, peak RSS over the open table"),
            ours ? QStringLiteral("insert() + fields + post()") : QStringLiteral("bare prepared INSERT, long data"),
            growth, QStringLiteral("record %1 MiB + %2 MiB").arg(record, 0, 'f', 1).arg(growth - record, 0, 'f', 1),
            ours ? QStringLiteral("≤ record + 32 = %1 MiB").arg(record + 32, 0, 'f', 1) : QStringLiteral("—"),
            ours ? std::optional<bool>(growth <= record + 32) : std::nullopt);
    }
}

}
