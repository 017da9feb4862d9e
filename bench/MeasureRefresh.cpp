// Item 3: refresh against a bare loop that reads a new set while it holds the
// old one, and its peak.
#include "bench/Measurements.h"

namespace bench {

void measureRefresh(Run& run)
{
    MYSQL* raw = run.raw;
    // Each contender gets its old set just before its turn and drops it
    // after, so that the bench never holds more than two sets at once.
    DocumentTable table(run.connection);
    Contender refresh{QStringLiteral("DocumentTable::refresh()"), [&table] {
                          table.open();
                          const Stopwatch watch;
                          table.refresh();
                          const Sample sample = watch.stop();
                          table.close();
                          return sample;
                      }};
    // The reference refresh: a new set read while the old one is still
    // held, then the old one dropped.
    Contender keepAgain{QStringLiteral("(b′) std::string loop replacing a held set"), [raw] {
                            std::vector<std::string> held = scanKeep(raw);
                            const Stopwatch watch;
                            std::vector<std::string> fresh = scanKeep(raw);
                            held = std::move(fresh);
                            return watch.stop();
                        }};
    Contender keepB{run.open.keepB.name, run.open.keepB.run};
    alternate({&refresh, &keepB, &keepAgain}, run.options.reps, QStringLiteral("refresh"));
    const QString item = itemLabel(3, QStringLiteral("Refresh"));
    run.report.time(item, refresh, &keepB, 1.15, true);
    run.report.time(item, refresh, &keepAgain, std::nullopt, true);
    run.report.time(item, keepB, nullptr, std::nullopt);
    run.report.time(item, keepAgain, &keepB, std::nullopt, true);
}

void measureRefreshMemory(Run& run)
{
    say(QStringLiteral("memory of refresh"));
    const auto refreshMemory = runSelf({QStringLiteral("--only"), QStringLiteral("refresh")});
    const double refreshPeak = kibToMib(refreshMemory.at(QStringLiteral("peak_kib")));
    const double refreshLimit = 2 * run.stored + 64;
    run.report.memory(itemLabel(3, QStringLiteral("Refresh, peak RSS")), QStringLiteral("process doing open() + refresh()"),
                      refreshPeak, QStringLiteral("%1 × stored").arg(refreshPeak / run.stored, 0, 'f', 3),
                      QStringLiteral("≤ 2 × stored + 64 = %1 MiB").arg(refreshLimit, 0, 'f', 1),
                      refreshPeak <= refreshLimit);
}

}
