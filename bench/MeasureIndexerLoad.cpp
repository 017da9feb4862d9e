// Item 23: what the background indexer costs the person at the window. On a
// catalogue of 2,000 entries whose PDFs wait to be read, the window's launch
// (a process of its own), its moves and a store are timed with an indexer
// reading as the window's does (a thread at idle priority, an extractor
// process per file) and with none.
#include "bench/TextMeasurements.h"
#include "bench/Measurements.h"
#include "bench/Workload.h"

#include "index/BackgroundIndexer.h"
#include "store/DocumentTable.h"

#include <thread>

namespace bench {

namespace {

Sample timedLoad(const std::function<void()>& step)
{
    const Stopwatch watch;
    step();
    return watch.stop();
}

}

void measureIndexerLoad(const Environment& env, const TextEnvironment& text, int reps, Report& report)
{
    OpenConnection open(env, text.indexerDatabase);
    MysqlHandle raw = connectRaw(env, text.indexerDatabase);
    DocumentTable table(open.connection);
    table.open();
    Contender launch[2] = {programLaunch(env, QStringLiteral("launch, indexer reading"), text.indexerDatabase),
                           programLaunch(env, QStringLiteral("launch, indexer idle"), text.indexerDatabase)};
    launch[1].name = QStringLiteral("launch, indexer idle");
    Contender moves[2] = {{QStringLiteral("Último, Primero and 300 × Siguiente, indexer reading"), {}},
                          {QStringLiteral("Último, Primero and 300 × Siguiente, indexer idle"), {}}};
    Contender stores[2] = {{QStringLiteral("remarks edited and stored, indexer reading"), {}},
                           {QStringLiteral("remarks edited and stored, indexer idle"), {}}};
    const QByteArray waiting = "SELECT COUNT(*) FROM documentos_texto WHERE estado = 'pendiente'";
    const qint64 before = rawScalar(raw.get(), waiting).toLongLong();
    // The moves and the store take about a millisecond: over 7 repetitions
    // the median of their ratios moved by a tenth from run to run.
    const int repetitions = std::max(reps, 15);
    for (int rep = 0; rep < repetitions; ++rep) {
        for (int turn = 0; turn < 2; ++turn) {
            const int reading = (rep + turn) % 2 == 0 ? 0 : 1;
            std::unique_ptr<BackgroundIndexer> indexer;
            if (reading == 0) {
                indexer = std::make_unique<BackgroundIndexer>(settingsFor(env, text.indexerDatabase),
                                                              ExtractorRun::Options{text.extractor, false, 60},
                                                              BackgroundIndexer::Timing{});
                indexer->start();
            }
            // Under way: a file or two read already. The idle turn waits as
            // long, or it would run on a machine still warm from the last
            // turn while the other starts from a second of sleep.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            launch[reading].samples.push_back(launch[reading].run());
            moves[reading].samples.push_back(timedLoad([&] {
                table.last();
                table.first();
                for (int i = 0; i < 300; ++i)
                    table.next();
            }));
            stores[reading].samples.push_back(timedLoad([&] {
                table.edit();
                table.tTablaobservacion.setAsString(QStringLiteral("Revisado %1.%2").arg(rep).arg(turn));
                table.post();
            }));
        }
        say(QStringLiteral("indexer load: repetition %1 of %2").arg(rep + 1).arg(repetitions));
    }
    const qint64 read = before - rawScalar(raw.get(), waiting).toLongLong();
    say(QStringLiteral("indexer load: %1 files read meanwhile").arg(read));
    const QString item = itemLabel(23, QStringLiteral("The background indexer at 2,000 entries (%1 files read meanwhile)").arg(read));
    for (Contender* pair : {launch, moves, stores}) {
        report.time(item, pair[0], &pair[1], 1.1);
        report.time(item, pair[1], nullptr, std::nullopt);
    }
}

}
