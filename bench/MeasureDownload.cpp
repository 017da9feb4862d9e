// Item 5: "Descargar fichero" against a bare SELECT and plain writes.
#include "bench/Measurements.h"
#include "bench/Workload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <cstdio>

namespace bench {

namespace {

// Times the download of one attachment in four ways and measures the peak memory of two of them.
// measureDownload posts a record, alternates the contenders over it, and then hands its key to
// measureDownloadMemory. That function starts this program again for each mode, so that
// probeDownload measures in a fresh process, whose heap carries nothing over from the timed runs.
// The two sides meet in the key=value lines the probe prints, which are looked up here by name.
// The record has to stay in the database until both child runs are over.
void measureDownloadMemory(Run& run, quint64 codigo)
{
    say(QStringLiteral("memory of download"));
    for (const QString& mode : {QStringLiteral("download"), QStringLiteral("download-bare")}) {
        const auto memory =
            runSelf({QStringLiteral("--only"), mode, QStringLiteral("--codigo"), QString::number(codigo)});
        // Growth is the peak less what the process already held with the table open, so start-up,
        // connections and the loaded list are not charged to the download.
        const double growth =
            kibToMib(memory.at(QStringLiteral("peak_kib"))) - kibToMib(memory.at(QStringLiteral("baseline_kib")));
        const double attachment = memory.at(QStringLiteral("attachment_bytes")).toDouble() / mib;
        // A 100 MiB attachment may grow the process by 1.1 × 100 + 16 = 126 MiB; for one of 10 MiB
        // the limit is 27 MiB, most of it the fixed part.
        const double limit = 1.1 * attachment + 16;
        const double held =
            kibToMib(memory.at(QStringLiteral("after_kib"))) - kibToMib(memory.at(QStringLiteral("baseline_kib")));
        // Only the program's own download gets a verdict; the bare SELECT passes nullopt and
        // stands in the report as a reference.
        const bool ours = mode == QLatin1String("download");
        run.report.memory(itemLabel(5, QStringLiteral("Download, peak RSS over the open table")),
                          ours ? QStringLiteral("dataSize() + worker download into the file")
                               : QStringLiteral("bare prepared SELECT + write + fsync"),
                          growth,
                          QStringLiteral("%1 × attachment; %2 MiB still held after")
                              .arg(growth / attachment, 0, 'f', 2)
                              .arg(held, 0, 'f', 1),
                          ours ? QStringLiteral("≤ 1.1 × attachment + 16 = %1 MiB; ≤ 4 MiB held after")
                                     .arg(limit, 0, 'f', 1)
                               : QStringLiteral("—"),
                          ours ? std::optional<bool>(growth <= limit && held <= 4) : std::nullopt);
    }
}

}

// One download of the attachment of record `codigo` on its own: its peak
// over the open table, and for strace, what it does.
int probeDownload(const Environment& env, const Options& options, bool bare)
{
    // Both connections and the open table exist in either mode, although each mode downloads
    // through one of them, so the two baselines are comparable.
    OpenConnection open(env, env.database);
    MysqlHandle raw = connectRaw(env, env.database);
    DocumentTable table(open.connection);
    table.open();
    moveTo(table, options.codigo);
    const QString target = QDir(env.workDir).filePath(QStringLiteral("download-probe.bin"));
    // Taken after the table is open and on its record, and just before the peak is reset. Reset
    // any earlier, the peak could include the cost of opening the table.
    const qint64 baseline = currentRssKib();
    if (!resetPeakRss())
        fail(QStringLiteral("cannot reset the peak RSS through /proc/self/clear_refs"));
    const double start = monotonicSeconds();
    // The bare content is a temporary of this one statement, so it is gone before after_kib is
    // read below.
    if (bare)
        writeAndSync(target, fetchContentBare(raw.get(), options.codigo));
    else
        downloadAsTheWindowDoes(table, open.connection, target);
    // The names must match those measureDownloadMemory asks for. The size comes from the file
    // written, so this has to run before the file is removed.
    std::printf("seconds=%.6f\npeak_kib=%lld\nbaseline_kib=%lld\nafter_kib=%lld\nattachment_bytes=%lld\n",
                monotonicSeconds() - start, (long long)peakRssKib(), (long long)baseline,
                (long long)currentRssKib(), (long long)QFileInfo(target).size());
    QFile::remove(target);
    return 0;
}

void measureDownload(Run& run, DocumentTable& table, const NewDocument& document)
{
    postThroughTable(table, document);
    // The key is read from the table itself, which stands on the new record after the post; the
    // bare SELECT and the child processes find the same record by it.
    const quint64 codigo = table.tTablacodigo.asString().toULongLong();
    // Read again, so that the record holds its attachment as every record
    // does after an open: on the server.
    table.refresh();
    const QByteArray& content = document.content;
    const QString source = QDir(run.env.memoryDir).filePath(QStringLiteral("attachment-source.bin"));
    {
        // The inner scope closes the file, and so flushes it, before dd reads it.
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            fail(QStringLiteral("cannot write %1").arg(source));
    }
    const QString targetDir = QDir(run.env.workDir).filePath(QStringLiteral("downloads"));
    QDir().mkpath(targetDir);
    const QString savedTarget = QDir(targetDir).filePath(QStringLiteral("Planos (versión nº 7).zip"));
    // The three references share this name, which works because each one removes its file before
    // the next starts.
    const QString otherTarget = QDir(targetDir).filePath(QStringLiteral("reference-copy.zip"));
    // Each contender writes a new file; removing it is not part of the time.
    // Whatever the server or an earlier contender left unwritten goes to the
    // disk first, so that no fsync waits for someone else's data.
    auto checkAndRemove = [&content](const QString& path) {
        // Only the size is compared, which catches a truncated download but not altered bytes.
        if (QFileInfo(path).size() != content.size())
            fail(QStringLiteral("%1 has the wrong size").arg(path));
        QFile::remove(path);
        ::sync();
    };
    ::sync();
    MYSQL* raw = run.raw;
    Contender download{QStringLiteral("dataSize() + worker download into the file"), [&] {
                           const Stopwatch watch;
                           downloadAsTheWindowDoes(table, run.connection, savedTarget);
                           // The clock stops before checkAndRemove, whose sync would otherwise be
                           // charged to this contender.
                           const Sample sample = watch.stop();
                           checkAndRemove(savedTarget);
                           return sample;
                       }};
    Contender bare{QStringLiteral("bare prepared SELECT + write + fsync"), [&] {
                       const Stopwatch watch;
                       writeAndSync(otherTarget, fetchContentBare(raw, codigo));
                       const Sample sample = watch.stop();
                       checkAndRemove(otherTarget);
                       return sample;
                   }};
    // No Stopwatch here: the sample is made from what runChild measured of the dd process. With
    // conv=fsync, dd ends only once the data is on disk, as the other contenders do.
    Contender dd{QStringLiteral("dd bs=1M conv=fsync (from tmpfs)"), [&] {
                     const ChildResult child =
                         runChild({QStringLiteral("dd"), QStringLiteral("if=") + source,
                                   QStringLiteral("of=") + otherTarget, QStringLiteral("bs=1M"),
                                   QStringLiteral("conv=fsync"), QStringLiteral("status=none")},
                                  {}, true);
                     if (child.exitCode != 0)
                         fail(QStringLiteral("dd failed"));
                     checkAndRemove(otherTarget);
                     return childSample(child);
                 }};
    // The content is already in memory and no server takes part, so this is the cost of the disk
    // write alone; set beside the bare SELECT, it shows how much of that is fetching.
    Contender direct{QStringLiteral("open + write + fsync in process, from memory"), [&] {
                         const Stopwatch watch;
                         writeAndSync(otherTarget, content);
                         const Sample sample = watch.stop();
                         checkAndRemove(otherTarget);
                         return sample;
                     }};
    alternate({&download, &bare, &dd, &direct}, run.options.reps, QStringLiteral("download"), true);
    const QString item = itemLabel(5, QStringLiteral("Download, %1 MiB").arg(run.options.postMib));
    // The download is held to 1.2 against the bare SELECT; the comparison with dd carries no
    // limit.
    run.report.time(item, download, &bare, 1.2, true);
    run.report.time(item, download, &dd, std::nullopt);
    run.report.time(item, bare, nullptr, std::nullopt);
    run.report.time(item, dd, nullptr, std::nullopt);
    run.report.time(item, direct, &bare, std::nullopt);
    // Has to come before deleteRecord, since the child processes look the record up by its key.
    measureDownloadMemory(run, codigo);
    QFile::remove(source);
    QDir(targetDir).removeRecursively();
    table.deleteRecord();
    waitForPurge(run.admin);
}

}
