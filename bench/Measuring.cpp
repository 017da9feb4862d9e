/*
 * Runs competing pieces of work in rotation, reduces their samples to medians, percentiles and
 * paired ratios, and turns these into table rows with a verdict. alternate() fills the sample
 * lists inside the contenders, so it has to come before the Report calls that read them. Each
 * Report call formats one row and stores its verdict as text, which print() writes out and
 * misses() counts later. Memory is measured either as growth within this process or in a fresh
 * child started by runSelf(), whose printed figures come back as a map.
 */
#include "bench/Measuring.h"

#include <QCoreApplication>

#include <malloc.h>

#include <algorithm>
#include <cstdio>

namespace bench {

void say(const QString& text)
{
    std::fprintf(stderr, "bench: %s\n", text.toUtf8().constData());
}

// free() may keep pages inside the process; malloc_trim(0) hands back what it can, leaving no
// spare room at the top of the heap.
void settle()
{
    malloc_trim(0);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // With an even count the two middle values are averaged: 1, 2, 4, 9 gives index 2 and (2 + 4)
    // / 2 = 3.
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // For 200 values and 0.99 the rank is 198, so index 197, and the two slowest are passed over.
    // The clamp keeps a fraction of 0 on the first value instead of going below it.
    const auto rank = size_t(std::ceil(fraction * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

// The wall time here spans the child's whole life. The start-up contender overwrites it with the
// time to the window, while CPU and peak still cover the full run.
Sample childSample(const ChildResult& child)
{
    return {child.endedAt - child.startedAt, child.cpuSeconds, double(child.peakRssKib) / 1024.0};
}

std::vector<double> Contender::walls() const
{
    std::vector<double> values;
    for (const Sample& sample : samples)
        values.push_back(sample.wall);
    return values;
}

std::vector<double> Contender::peaks() const
{
    std::vector<double> values;
    for (const Sample& sample : samples)
        values.push_back(sample.peakMib);
    return values;
}

void alternate(std::vector<Contender*> contenders, int reps, const QString& what, bool warmUp)
{
    // A first round, not counted, for contenders whose first run pays for
    // things later ones find ready (the page cache, the disk's queue).
    if (warmUp)
        for (Contender* contender : contenders) {
            // The sample is dropped, but whatever the run does to the database or the files stays
            // done. maxReps does not count this run.
            contender->run();
            settle();
        }
    for (int rep = 0; rep < reps; ++rep) {
        for (size_t k = 0; k < contenders.size(); ++k) {
            // With three contenders the order is 0 1 2, then 1 2 0, then 2 0 1, so none keeps the
            // favoured place.
            Contender& contender = *contenders[(k + size_t(rep)) % contenders.size()];
            // Sitting out only cuts the tail of the list: sample i still belongs to repetition i,
            // which pairedRatio() relies on.
            if (int(contender.samples.size()) >= contender.maxReps)
                continue;
            contender.samples.push_back(contender.run());
            settle();
        }
        QString line = QStringLiteral("%1 rep %2:").arg(what).arg(rep + 1);
        // A contender that sat this repetition out has fewer than rep + 1 samples, so its old
        // figure is not printed again.
        for (const Contender* contender : contenders)
            if (int(contender->samples.size()) == rep + 1)
                line += QStringLiteral(" %1 %2 (CPU %3);")
                            .arg(contender->name, shownSeconds(contender->samples.back().wall),
                                 shownSeconds(contender->samples.back().cpu));
        say(line);
    }
}

QString shownSeconds(double seconds)
{
    // A figure under 10 ms in seconds to three places would read 0.000 s,
    // and say nothing of what the row measures.
    if (std::abs(seconds) < 0.01)
        return QStringLiteral("%1 ms").arg(seconds * 1000, 0, 'f', 3);
    return QStringLiteral("%1 s").arg(seconds, 0, 'f', 3);
}

// Walls of 2, 4, 9 against 1, 4, 3 give ratios 2, 1, 3 and so 2, where dividing the medians would
// give 1.33. A slow spell that hits both sides of one repetition largely cancels out.
double pairedRatio(const Contender& a, const Contender& b, bool cpu)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < a.samples.size() && i < b.samples.size(); ++i) {
        const double x = cpu ? a.samples[i].cpu : a.samples[i].wall;
        const double y = cpu ? b.samples[i].cpu : b.samples[i].wall;
        // A NAN would break the ordering the sort in median() needs, and a zero or negative
        // divisor gives no usable ratio.
        if (!std::isnan(x) && !std::isnan(y) && y > 0)
            ratios.push_back(x / y);
    }
    // median() gives 0 for an empty list, which would meet any goal; NAN compares false and meets
    // none.
    return ratios.empty() ? NAN : median(ratios);
}

void Report::time(const QString& item, const Contender& contender, const Contender* reference,
                  std::optional<double> goal, bool showCpu)
{
    Row row{item, contender.name, shownSeconds(median(contender.walls())), QString(),
            QStringLiteral("—"), QStringLiteral("—")};
    if (reference) {
        const double ratio = pairedRatio(contender, *reference);
        row.ratio = QStringLiteral("%1 × %2").arg(ratio, 0, 'f', 2).arg(reference->name);
        const double cpuRatio = pairedRatio(contender, *reference, true);
        if (showCpu && !std::isnan(cpuRatio))
            row.ratio += QStringLiteral(" (client CPU %1 ×)").arg(cpuRatio, 0, 'f', 2);
        // A goal is a multiple of the reference, so without a reference it is ignored. The
        // unrounded ratio decides: 1.504 against 1.5 shows as 1.50 and is still a MISS. The CPU
        // ratio never counts.
        if (goal) {
            row.goal = QStringLiteral("≤ %1 × %2").arg(*goal, 0, 'f', 2).arg(reference->name);
            row.result = ratio <= *goal ? QStringLiteral("PASS") : QStringLiteral("MISS");
        }
    }
    rows_.push_back(row);
}

void Report::timeWithin(const QString& item, const Contender& contender, double goalSeconds)
{
    const double value = median(contender.walls());
    rows_.push_back({item, contender.name, QStringLiteral("%1 ms").arg(value * 1000, 0, 'f', 2), QStringLiteral("—"),
                     QStringLiteral("≤ %1 ms").arg(goalSeconds * 1000, 0, 'f', 0),
                     value <= goalSeconds ? QStringLiteral("PASS") : QStringLiteral("MISS")});
}

void Report::tail(const QString& item, const Contender& contender, const Contender* reference, double goalRatio,
                  double goalSeconds)
{
    const double value = percentile(contender.walls(), 0.99);
    Row row{item, contender.name + QStringLiteral(" (p99 of %1)").arg(contender.samples.size()),
            QStringLiteral("%1 ms").arg(value * 1000, 0, 'f', 2), QStringLiteral("—"),
            QStringLiteral("≤ %1 ms").arg(goalSeconds * 1000, 0, 'f', 0), QString()};
    // Without a reference the time limit alone decides and goalRatio is unused; with one, both
    // limits must hold.
    bool pass = value <= goalSeconds;
    if (reference) {
        const double ratio = value / percentile(reference->walls(), 0.99);
        row.ratio = QStringLiteral("%1 × %2 (p99)").arg(ratio, 0, 'f', 2).arg(reference->name);
        row.goal += QStringLiteral(", ≤ %1 ×").arg(goalRatio, 0, 'f', 2);
        pass = pass && ratio <= goalRatio;
    }
    row.result = pass ? QStringLiteral("PASS") : QStringLiteral("MISS");
    rows_.push_back(row);
}

void Report::within(const QString& item, const QString& contender, double seconds, const QString& note,
                    std::optional<double> goalSeconds, bool alsoHolds)
{
    Row row{item, contender, QStringLiteral("%1 ms").arg(seconds * 1000, 0, 'f', seconds < 0.01 ? 3 : 1), note,
            QStringLiteral("—"),
            QStringLiteral("—")};
    // alsoHolds has no effect on a row without a goal, which keeps its dash.
    if (goalSeconds) {
        row.goal = QStringLiteral("≤ %1 ms").arg(*goalSeconds * 1000, 0, 'f', 0);
        row.result = seconds <= *goalSeconds && alsoHolds ? QStringLiteral("PASS") : QStringLiteral("MISS");
    }
    rows_.push_back(row);
}

void Report::memory(const QString& item, const QString& contender, double mibValue, const QString& ratio,
                    const QString& goal, std::optional<bool> pass)
{
    rows_.push_back({item, contender, QStringLiteral("%1 MiB").arg(mibValue, 0, 'f', 1), ratio, goal,
                     pass ? (*pass ? QStringLiteral("PASS") : QStringLiteral("MISS")) : QStringLiteral("—")});
}

void Report::size(const QString& item, const QString& contender, double bytes, const QString& note,
                  std::optional<double> goalBytes)
{
    Row row{item, contender, QStringLiteral("%1 KiB").arg(bytes / 1024, 0, 'f', 2), note, QStringLiteral("—"),
            QStringLiteral("—")};
    if (goalBytes) {
        row.goal = QStringLiteral("< %1 KiB").arg(*goalBytes / 1024, 0, 'f', 0);
        // Strictly below, unlike the time goals: a size equal to the goal is a MISS.
        row.result = bytes < *goalBytes ? QStringLiteral("PASS") : QStringLiteral("MISS");
    }
    rows_.push_back(row);
}

Growth growthOf(const std::function<void()>& work)
{
    // Free heap pages left from earlier work could be reused without raising the resident size,
    // and would hide part of the growth.
    settle();
    const qint64 before = currentRssKib();
    if (!resetPeakRss())
        fail(QStringLiteral("cannot reset the peak RSS through /proc/self/clear_refs"));
    work();
    settle();
    // The second settle() does not lower the recorded peak, only what is held. From 50 MiB, a peak
    // of 80 and 52 left gives 30 and 2; the second figure is negative if the work released older
    // memory.
    return {double(peakRssKib() - before) / 1024, double(currentRssKib() - before) / 1024};
}

void reportGrowth(Report& report, const QString& item, const QString& contender, Growth growth, double goalMib)
{
    report.memory(item, contender, growth.peak,
                  QStringLiteral("peak over before; %1 MiB held after").arg(growth.after, 0, 'f', 1),
                  QStringLiteral("≤ %1 MiB at the peak and after").arg(goalMib),
                  growth.peak <= goalMib && growth.after <= goalMib);
}

void Report::print() const
{
    std::printf("| Item | Contender | Median | Paired ratio (median) | Goal | Result |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Row& row : rows_)
        std::printf("| %s | %s | %s | %s | %s | %s |\n", row.item.toUtf8().constData(),
                    row.contender.toUtf8().constData(), row.median.toUtf8().constData(),
                    row.ratio.toUtf8().constData(), row.goal.toUtf8().constData(), row.result.toUtf8().constData());
}

int Report::misses() const
{
    // Matches the exact word the row builders store, so both must change together. Rows without a
    // goal hold a dash and are not counted.
    return int(std::count_if(rows_.begin(), rows_.end(),
                             [](const Row& row) { return row.result == QLatin1String("MISS"); }));
}

std::map<QString, QString> runSelf(const QStringList& args,
                                   const std::vector<std::pair<QByteArray, QByteArray>>& extraEnv)
{
    QStringList argv{QCoreApplication::applicationFilePath()};
    argv += args;
    const ChildResult child = runChild(argv, extraEnv);
    // Any non-zero status counts as failure, missedGoalExit included.
    if (child.exitCode != 0)
        fail(QStringLiteral("%1 failed (exit %2)").arg(args.join(u' ')).arg(child.exitCode));
    return keyValues(child.output);
}

double kibToMib(const QString& kib)
{
    // Text that is not a number converts to 0.
    return kib.toDouble() / 1024.0;
}

}
