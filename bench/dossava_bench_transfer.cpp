// The window as the program makes it, connected through a relay that paces
// its bytes like a slow link; runs the transfer probe on it (Cancelar of a
// file and of the batches, and the progress box's repaints) and prints its
// figures. bench runs it as a child.
#include "bench/ProbeDialogs.h"
#include "bench/ShownClock.h"
#include "bench/Support.h"
#include "bench/TransferProbe.h"
#include "common/DossavaError.h"
#include "ui/ApplicationIdentity.h"
#include "ui/UnidadMenuPrincipal.h"

#include "relay/PacingRelay.h"

#include <QApplication>

using namespace bench;

namespace {

TransferProbeOptions parse(const QStringList& args)
{
    TransferProbeOptions options;
    // Arguments are read as name and value pairs after the program name: "--mib 2 --rate 500" is
    // read at 1 and 3. An option that is not given keeps the default of TransferProbeOptions, and
    // a repeated one takes its last value.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString& name = args[i];
        // Converted before the name is known, because each option takes a whole number; text that
        // is not one gives 0.
        const qint64 value = args[i + 1].toLongLong();
        if (name == QLatin1String("--mib"))
            options.bytes = value * 1024 * 1024;
        else if (name == QLatin1String("--rate"))
            options.rate = value;
        else if (name == QLatin1String("--download-cancels"))
            options.downloadCancels = int(value);
        else if (name == QLatin1String("--store-cancels"))
            options.storeCancels = int(value);
        else if (name == QLatin1String("--add-batch-cancels"))
            options.addBatchCancels = int(value);
        else if (name == QLatin1String("--download-batch-cancels"))
            options.downloadBatchCancels = int(value);
        else if (name == QLatin1String("--repaints"))
            options.repaints = value != 0;
        else
            fail(QStringLiteral("usage: dossava_bench_transfer [--mib M] [--rate BYTES_PER_S] [--download-cancels N] "
                                "[--store-cancels N] [--add-batch-cancels N] [--download-batch-cancels N] [--repaints 0|1]"));
    }
    return options;
}

}

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    setApplicationIdentity();
    const TransferProbeOptions options = parse(QCoreApplication::arguments());
    try {
        const Environment env = environment();
        MysqlHandle observer = connectRaw(env, env.database);
        // Empties the whole table, so the environment must name a database whose documents may be
        // lost. It runs before the window is made, which therefore opens on no rows, and on a
        // direct connection that does not pass through the relay.
        rawExecute(observer.get(), "DELETE FROM documentos");
        // Must exist before the window, because its port goes into the settings file in place of
        // the server's. Declared earlier, the relay and the dialogs also outlive the window that
        // uses them.
        PacingRelay relay(quint16(env.port), 0);
        ProbeDialogs dialogs;
        TformMenuPrincipal window(
            dialogs, std::make_unique<DocumentSession>(SettingsSource::fromFile(writeSettingsFile(env, env.database, relay.port()))));
        window.showCentred();
        // A negative time means the window was not seen on screen in time; an error box during the
        // start also stops the run before anything is measured.
        if (shown::waitUntilShown(window) < 0 || dialogs.errors)
            fail(QStringLiteral("the window did not show"));
        return runTransferProbe(window, dialogs, relay, observer.get(), options);
    } catch (const DossavaError& error) {
        fail(error.userMessage());
    }
}
