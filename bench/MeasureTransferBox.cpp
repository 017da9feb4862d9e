// Items 16 and 17: the progress box of a large transfer on a slow link (a
// relay pacing both ways at 2 MB/s, as the tests use), in the transfer probe's
// window. 16: Cancelar pressed at moments spread over a download of the file
// (and over a store of it), timed from the press until the box is gone, with
// the target file and the server checked after each. 17: the longest time the
// box went without a repaint while the bytes of a whole download (and store)
// moved. 40: Cancelar of "Añadir documentos…" and "Descargar ficheros…",
// pressed at moments spread over the bytes of a batch of a few files, timed
// and checked as 16 is.
#include "bench/Measurements.h"

#include <algorithm>
#include <numeric>

namespace bench {

namespace {

// At the link's rate the file takes about 7.9 s to cross (15,728,640 bytes at 2,000,000 a second),
// which leaves room to spread the presses over it.
constexpr int fileMib = 15;
// Bytes per second, in decimal megabytes, while the file sizes are in MiB.
constexpr qint64 linkRate = 2 * 1000 * 1000;
constexpr int downloadCancels = 20;
constexpr int storeCancels = 10;
constexpr int batchCancels = 10;

// Reads a comma-separated list, skipping empty parts: "0.12,0.08," gives two numbers. A missing
// key stops the bench, but an empty list comes back empty, and the callers here take a largest or
// smallest value from it, so the probe has to report at least one.
std::vector<double> numbers(const std::map<QString, QString>& values, const QString& key)
{
    std::vector<double> result;
    const auto found = values.find(key);
    if (found == values.end())
        fail(QStringLiteral("transfer probe: no %1").arg(key));
    for (const QString& value : found->second.split(u',', Qt::SkipEmptyParts))
        result.push_back(value.toDouble());
    return result;
}

// Takes seconds, as the probe reports them: 0.0123 gives "12.3 ms".
QString ms(double seconds)
{
    return QStringLiteral("%1 ms").arg(seconds * 1000, 0, 'f', 1);
}

// Expects two entries from the probe: the list of latencies under `key`, and under `key` +
// "_intact" how many presses left everything as it should be. `intactMeans` only words that second
// figure for the reader.
void reportCancels(Report& report, const QString& item, const std::map<QString, QString>& values,
                   const QString& key, const QString& name, const QString& intactMeans)
{
    const std::vector<double> latencies = numbers(values, key);
    const int intact = values.at(key + QStringLiteral("_intact")).toInt();
    // Two conditions in one line: the 95th percentile is held to one second, and every press must
    // have left things intact. With 19 of 20 intact the line misses its goal however fast the box
    // closed.
    report.within(item,
                  QStringLiteral("%1, press → box gone (p95 of %2)").arg(name).arg(latencies.size()),
                  percentile(latencies, 0.95),
                  QStringLiteral("median %1, longest %2; %3: %4 of %5")
                      .arg(ms(median(latencies)), ms(*std::max_element(latencies.begin(), latencies.end())),
                           intactMeans)
                      .arg(intact)
                      .arg(latencies.size()),
                  1.0, intact == int(latencies.size()));
}

// Works from the gaps between repaints while bytes move. The wait before the first bytes and the
// one after the total is shown are kept out of the gaps and reported apart, since the 0.1 s goal
// is for the transfer itself.
void reportRepaints(Report& report, const std::map<QString, QString>& values, const QString& prefix,
                    const QString& name)
{
    const QString item = itemLabel(17, QStringLiteral("Progress box repaints on a 2 MB/s link, %1 MiB").arg(fileMib));
    const std::vector<double> gaps = numbers(values, prefix + QStringLiteral("_gaps"));
    // Of several equal gaps this is the first, so the moment worked out below is the earliest one.
    const auto longest = std::max_element(gaps.begin(), gaps.end());
    const double firstBytes = values.at(prefix + QStringLiteral("_first_bytes_wait")).toDouble();
    // Where it ended, from the box showing: early, midway or near the end.
    const double endedAt = firstBytes + std::accumulate(gaps.begin(), longest + 1, 0.0);
    const double toTotal = firstBytes + std::accumulate(gaps.begin(), gaps.end(), 0.0);
    report.within(item,
                  QStringLiteral("%1, longest gap between repaints while the bytes move (%2 repaints)")
                      .arg(name, values.at(prefix + QStringLiteral("_repaints"))),
                  *longest,
                  QStringLiteral("median gap %1; the longest ended %2 s after the box showed; the total shown at "
                                 "%3 s, the box gone %4 later")
                      .arg(ms(median(gaps)))
                      .arg(endedAt, 0, 'f', 2)
                      .arg(toTotal, 0, 'f', 2)
                      .arg(ms(values.at(prefix + QStringLiteral("_final_wait")).toDouble())),
                  0.100);
    // Shown without a goal, so that a slow connection can be told apart from a box that stopped
    // repainting.
    report.within(item, QStringLiteral("%1, box shown → first bytes shown").arg(name), firstBytes,
                  QStringLiteral("connect, session and statement: nothing to count, no repaint"), std::nullopt);
}

}

// One run of the probe serves all three items; the flags choose what it does and which of its
// figures are read afterwards.
void measureTransferBox(Run& run, bool cancels, bool repaints, bool batches)
{
    const Environment& env = run.env;
    // Says so and returns instead of failing, so that the rest of the bench goes on without the
    // probe.
    if (env.transferProgram.isEmpty() || env.transferDatabase.isEmpty()) {
        say(QStringLiteral("items 16, 17 and 40 need DOSSAVA_BENCH_TRANSFER and DOSSAVA_BENCH_TRANSFER_DB (bench/run sets them)"));
        return;
    }
    QStringList what;
    if (cancels)
        what << QStringLiteral("Cancelar");
    if (repaints)
        what << QStringLiteral("repaints");
    if (batches)
        what << QStringLiteral("Cancelar of the batches");
    say(QStringLiteral("the progress box on a slow link: %1").arg(what.join(QStringLiteral(", "))));
    // A part not wanted is passed as a count of 0 and not left out. The same flags guard the
    // reading below, because a missing figure would stop the bench.
    const QStringList argv{env.transferProgram,
                           QStringLiteral("--mib"), QString::number(fileMib),
                           QStringLiteral("--rate"), QString::number(linkRate),
                           QStringLiteral("--download-cancels"), QString::number(cancels ? downloadCancels : 0),
                           QStringLiteral("--store-cancels"), QString::number(cancels ? storeCancels : 0),
                           QStringLiteral("--add-batch-cancels"), QString::number(batches ? batchCancels : 0),
                           QStringLiteral("--download-batch-cancels"), QString::number(batches ? batchCancels : 0),
                           QStringLiteral("--repaints"), QString::number(int(repaints))};
    auto extraEnv = windowProbeEnvironment(env);
    extraEnv.emplace_back("DOSSAVA_BENCH_DB", env.transferDatabase.toUtf8());
    const ChildResult child = runChild(argv, extraEnv);
    // The child's whole output goes into the message, as it is the only trace of what went wrong
    // there.
    if (child.exitCode != 0)
        fail(QStringLiteral("transfer probe failed: %1").arg(QString::fromUtf8(child.output)));
    const auto values = keyValues(child.output);
    if (cancels) {
        const QString item = itemLabel(16, QStringLiteral("Cancelar on a 2 MB/s link, %1 MiB").arg(fileMib));
        reportCancels(run.report, item, values, QStringLiteral("cancel_download"), QStringLiteral("Descargar fichero"),
                      QStringLiteral("target intact, no temporary file"));
        reportCancels(run.report, item, values, QStringLiteral("cancel_store"), QStringLiteral("storing a new record"),
                      QStringLiteral("nothing stored, record still being inserted"));
    }
    if (batches) {
        // Where the presses landed: how many files each batch had done whole.
        const auto doneBefore = [&values](const QString& key, const QString& what) {
            // For presses that found 0, 2 and 3 files done in a batch of 4 this gives "0 to 3 of 4
            // added". A wide range shows that the presses really were spread over the batch.
            const std::vector<double> done = numbers(values, key + QStringLiteral("_done"));
            const auto [fewest, most] = std::minmax_element(done.begin(), done.end());
            return QStringLiteral("%1 to %2 of %3 %4")
                .arg(*fewest)
                .arg(*most)
                .arg(values.at(QStringLiteral("batch_files")), what);
        };
        // The number and size of the batch's files come from the probe's answer, not from the
        // constants above, which describe the single large file.
        const QString item = itemLabel(40, QStringLiteral("Cancelar of a batch on a 2 MB/s link, %1 files of %2 MiB")
                                               .arg(values.at(QStringLiteral("batch_files")),
                                                    values.at(QStringLiteral("batch_file_mib"))));
        reportCancels(run.report, item, values, QStringLiteral("cancel_add_batch"),
                      QStringLiteral("Añadir documentos"),
                      QStringLiteral("every entry added whole (%1), the one under way absent")
                          .arg(doneBefore(QStringLiteral("cancel_add_batch"), QStringLiteral("added"))));
        // The finished text of doneBefore is placed inside the wording, so the line tells both
        // what counts as intact and where the presses landed.
        reportCancels(run.report, item, values, QStringLiteral("cancel_download_batch"),
                      QStringLiteral("Descargar ficheros (Ctrl+A in the list)"),
                      QStringLiteral("only whole files in the folder (%1), no temporary file")
                          .arg(doneBefore(QStringLiteral("cancel_download_batch"), QStringLiteral("written"))));
    }
    if (repaints) {
        // Each prefix stands for four figures: the gaps, the number of repaints, and the waits
        // before the first bytes and after the last.
        reportRepaints(run.report, values, QStringLiteral("repaint_download"), QStringLiteral("Descargar fichero"));
        reportRepaints(run.report, values, QStringLiteral("repaint_store"), QStringLiteral("storing a new record"));
    }
}

}
