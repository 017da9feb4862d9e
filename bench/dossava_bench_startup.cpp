// Starts the window as the program does, and reports the moment it is on
// screen: bench runs it as a child and measures from the spawn.
#include "bench/HistoryProbe.h"
#include "bench/ListProbe.h"
#include "bench/ProbeDialogs.h"
#include "bench/ShownClock.h"
#include "ui/ApplicationIdentity.h"
#include "ui/UnidadMenuPrincipal.h"

#include <QApplication>
#include <cstdio>

using bench::ProbeDialogs;
using bench::runHistoryProbe;
using bench::runListProbe;

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    setApplicationIdentity();
    const QStringList args = QCoreApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--settings"));
    if (at < 0 || at + 1 >= args.size()) {
        std::fprintf(stderr, "usage: dossava_bench_startup --settings FILE\n");
        return 2;
    }

    ProbeDialogs dialogs;
    TformMenuPrincipal window(dialogs, std::make_unique<DocumentSession>(SettingsSource::fromFile(args[at + 1])));
    window.showCentred();
    const double shownAt = shown::waitUntilShown(window);
    const bool exposed = shownAt >= 0;

    std::printf("shown_at=%.9f\nexposed=%d\nrows=%d\nerrors=%d\n", shownAt, int(exposed), window.tTabla().rowCount(),
                dialogs.errors);
    // With --list R, the list of documents is timed on the shown window, R repetitions.
    const qsizetype list = args.indexOf(QStringLiteral("--list"));
    const int listFailed = exposed && list >= 0 && list + 1 < args.size() ? runListProbe(window, args[list + 1].toInt()) : 0;
    // With --history R, the Historial and Documentos borrados windows, R openings each.
    const qsizetype history = args.indexOf(QStringLiteral("--history"));
    const int historyFailed =
        exposed && history >= 0 && history + 1 < args.size() ? runHistoryProbe(window, args[history + 1].toInt()) : 0;
    std::fflush(stdout);
    return exposed && dialogs.errors == 0 && listFailed == 0 && historyFailed == 0 ? 0 : 1;
}
