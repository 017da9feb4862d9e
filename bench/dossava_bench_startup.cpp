// Starts the window as the program does, and reports the moment it is on
// screen: bench runs it as a child and measures from the spawn.
#include "ui/ApplicationIdentity.h"
#include "ui/ModalDialogs.h"
#include "ui/UnidadMenuPrincipal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <chrono>
#include <cstdio>

namespace {

// Nothing may wait for a person here; an error box would be a failed run.
class NoDialogs : public ModalDialogs {
public:
    int errors = 0;
    void showError(const QString& text) override
    {
        ++errors;
        std::fprintf(stderr, "startup: error box: %s\n", text.toUtf8().constData());
    }
    void showInformation(const QString&) override {}
    bool confirm(const QString&) override { return false; }
    bool confirmDefaultCancel(const QString&) override { return false; }
    std::optional<QString> chooseFileToOpen() override { return std::nullopt; }
    std::optional<QString> chooseFileToSave(const QString&) override { return std::nullopt; }
};

// The clock bench's monotonicSeconds() reads, so the two can be subtracted.
double monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}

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

    NoDialogs dialogs;
    TformMenuPrincipal window(dialogs, args[at + 1]);
    window.showCentred();
    // Shown means exposed and painted once, not merely asked to show.
    QElapsedTimer waited;
    waited.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 10000);
    QCoreApplication::processEvents();
    const double shownAt = monotonicSeconds();
    const bool exposed = window.windowHandle() && window.windowHandle()->isExposed();

    std::printf("shown_at=%.9f\nexposed=%d\nrows=%d\nerrors=%d\n", shownAt, int(exposed), window.tTabla.rowCount(),
                dialogs.errors);
    std::fflush(stdout);
    return exposed && dialogs.errors == 0 ? 0 : 1;
}
