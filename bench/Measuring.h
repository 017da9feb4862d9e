#pragma once

#include "bench/Support.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// Timing contenders against each other, the statistics over the repetitions
// and the markdown table every measurement adds its rows to.
namespace bench {

constexpr double mib = 1024.0 * 1024.0;
// One frame at 60 Hz: what a move or a page of the list may take and still
// show at once.
constexpr double frameSeconds = 0.016;

// The exit status of a mode whose table has a row that missed its goal: the
// table is complete, and bench/run goes on with the other modes.
constexpr int missedGoalExit = 3;

// Progress on stderr, so that stdout holds only the table.
void say(const QString& text);
// Gives the heap back between contenders, so none starts on pages another left behind.
void settle();

double median(std::vector<double> values);
// The value `fraction` of the way up the sorted values (0.99: the 99th percentile), nearest rank.
double percentile(std::vector<double> values, double fraction);

// Wall time decides the goals. CPU time (this process's, or the child's) is
// shown beside it: the machine is shared, and the CPU time of the client
// side moves far less with other people's load than the wall time does.
struct Sample {
    double wall = 0;
    double cpu = NAN;
    double peakMib = NAN; // a child's peak RSS, where the contender is a process
};

class Stopwatch {
public:
    Stopwatch() : wall_(monotonicSeconds()), cpu_(processCpuSeconds()) {}
    Sample stop() const { return {monotonicSeconds() - wall_, processCpuSeconds() - cpu_}; }

private:
    double wall_;
    double cpu_;
};

Sample childSample(const ChildResult& child);

struct Contender {
    QString name;
    std::function<Sample()> run; // the measured part only
    std::vector<Sample> samples;
    // A slow contender without a goal may sit out the later repetitions.
    int maxReps = 1 << 30;

    Contender() = default;
    Contender(QString name_, std::function<Sample()> run_, int maxReps_ = 1 << 30)
        : name(std::move(name_)), run(std::move(run_)), maxReps(maxReps_)
    {
    }

    std::vector<double> walls() const;
    std::vector<double> peaks() const;
};

// Every repetition runs each contender once, the order rotated from one
// repetition to the next, so drift in the machine's load hits all of them.
void alternate(std::vector<Contender*> contenders, int reps, const QString& what, bool warmUp = false);

// A time as a row shows it: in seconds, or in milliseconds below 10 ms.
QString shownSeconds(double seconds);

// The median over repetitions of a's time divided by b's in the same repetition.
double pairedRatio(const Contender& a, const Contender& b, bool cpu = false);

class Report {
public:
    void time(const QString& item, const Contender& contender, const Contender* reference, std::optional<double> goal,
              bool showCpu = false);
    // A goal in time itself, for work that has no bare reference to race.
    void timeWithin(const QString& item, const Contender& contender, double goalSeconds);
    // The 99th percentile of single operations, within `goalSeconds` and,
    // with a reference, within `goalRatio` × the reference's 99th percentile.
    void tail(const QString& item, const Contender& contender, const Contender* reference, double goalRatio,
              double goalSeconds);
    // One figure in time with its goal; `note` goes in the ratio column, and
    // `alsoHolds` is what else the goal asks besides the time.
    void within(const QString& item, const QString& contender, double seconds, const QString& note,
                std::optional<double> goalSeconds, bool alsoHolds = true);
    void memory(const QString& item, const QString& contender, double mibValue, const QString& ratio,
                const QString& goal, std::optional<bool> pass);
    // A size in bytes, shown in KiB, below `goalBytes` when it has one.
    void size(const QString& item, const QString& contender, double bytes, const QString& note,
              std::optional<double> goalBytes);
    void print() const;
    // The rows whose goal was not met.
    int misses() const;
    // What a mode that printed this table exits with.
    int exitStatus() const { return misses() > 0 ? missedGoalExit : 0; }

private:
    struct Row {
        QString item, contender, median, ratio, goal, result;
    };
    std::vector<Row> rows_;
};

// How much this process grew over its size before `work`: at its peak, and
// what it still held once settled after, in MiB.
struct Growth {
    double peak = 0;
    double after = 0;
};
Growth growthOf(const std::function<void()>& work);
// A row for `growth` against a goal of at most `goalMib` at the peak and after.
void reportGrowth(Report& report, const QString& item, const QString& contender, Growth growth, double goalMib);

// Runs this program again with `args` (a probe: one thing, then its figures)
// and gives the "key=value" lines it printed.
std::map<QString, QString> runSelf(const QStringList& args,
                                   const std::vector<std::pair<QByteArray, QByteArray>>& extraEnv = {});

double kibToMib(const QString& kib);

}
