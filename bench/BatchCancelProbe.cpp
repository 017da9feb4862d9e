/*
 * Each round queues the answers the batch command will need, triggers that command in the real
 * window over the paced link, has Cancelar pressed after a given share of the bytes and then looks
 * at what was left behind. The observer connection prepares and inspects the table with plain SQL,
 * apart from the window, so the window is refreshed once the download entries are in. Downloads,
 * when asked for, run first and leave their entries in the table; the adding rounds tell their own
 * entries from those by codigo.
 */
#include "bench/BatchCancelProbe.h"

#include "bench/CancelPress.h"
#include "bench/ProbeDialogs.h"
#include "bench/ProbeOutput.h"
#include "bench/Support.h"
#include "bench/TransferProbe.h"
#include "ui/BatchCommands.h"
#include "ui/DbNavigator.h"
#include "ui/DocumentListBox.h"
#include "ui/DocumentListCommand.h"
#include "ui/KeySelectionModel.h"
#include "ui/UnidadMenuPrincipal.h"

#include "relay/PacingRelay.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>
#include <random>

namespace bench {

namespace {

// Several pieces of long data each, and a batch of some nine seconds at 2 MB/s.
constexpr int batchFiles = 6;
constexpr qint64 fileBytes = 3 * 1024 * 1024;
// 18,874,368 bytes, the whole a press fraction refers to: 0.5 means after 9,437,184 bytes through
// the relay.
constexpr qint64 batchBytes = batchFiles * fileBytes;
const QString addBatchBox = QStringLiteral("AddDocumentsBox");
const QString downloadBatchBox = QStringLiteral("DownloadFilesBox");

// Entry `n`'s file as the server makes it: its MD5 in hex, repeated.
QByteArray entryContent(int n)
{
    // The hex digest has 32 characters, so 98,304 copies make exactly 3 MiB. The bytes must equal
    // those of REPEAT(MD5(seq), ...) in cancelDownloads, or whole files would count as damaged.
    return QCryptographicHash::hash(QByteArray::number(n), QCryptographicHash::Md5).toHex().repeated(fileBytes / 32);
}

// The bytes gone one way through the relay since the press was set up.
CancelPress::Progress relayed(const PacingRelay& relay, bool toServer)
{
    // Nothing here resets the relay's counters between rounds, so the count at this moment is kept
    // as the base and subtracted at each later reading.
    const auto sent = [&relay, toServer] { return double(toServer ? relay.bytesToServer() : relay.bytesToClient()); };
    return [sent, base = sent()](const QProgressDialog&) { return std::pair{sent() - base, double(batchBytes)}; };
}

class BatchProbe {
public:
    BatchProbe(TformMenuPrincipal& window, ProbeDialogs& dialogs, PacingRelay& relay, MYSQL* observer,
               const TransferProbeOptions& options)
        : window_(window), dialogs_(dialogs), relay_(relay), observer_(observer), options_(options)
    {
    }

    void cancelDownloads();
    void cancelAdds();

private:
    // Presses Cancelar at `fraction` of the batch `start` begins; the seconds to the box gone.
    double cancelAt(const QString& boxName, double fraction, bool toServer, const std::function<void()>& start);
    void expect(bool holds, const QString& what) const;
    void refreshWindow() { window_.navigator()->button(DbNavigator::Refresh)->click(); }
    // The downloaded files are entries 1, 2, ... in order, each whole, and nothing else is there.
    bool onlyWholeFiles(const QString& folder) const;
    // The press times, how many files each batch had done whole, and how many were left as they should be.
    void report(const char* key, const std::vector<double>& latencies, const std::vector<double>& done,
                int intact) const;

    TformMenuPrincipal& window_;
    ProbeDialogs& dialogs_;
    PacingRelay& relay_;
    MYSQL* observer_;
    TransferProbeOptions options_;
    QTemporaryDir folder_;
};

void BatchProbe::expect(bool holds, const QString& what) const
{
    // An error box fails the probe even where the condition itself holds.
    if (!holds || dialogs_.errors != 0)
        fail(QStringLiteral("batch probe: %1").arg(dialogs_.errors ? QStringLiteral("an error box") : what));
}

double BatchProbe::cancelAt(const QString& boxName, double fraction, bool toServer,
                            const std::function<void()>& start)
{
    // Made before the batch starts, because its timer has to fire while start() runs. The latency
    // is read as soon as start() returns, so start() must last until the box has gone.
    const CancelPress press(&window_, boxName, fraction, relay_, options_.rate, fastForwardRate,
                            relayed(relay_, toServer));
    start();
    // The press leaves the link at the rate it set last, so the rate is set again before the
    // checks and the next round.
    relay_.setRate(0);
    expect(press.latency() >= 0, QStringLiteral("%1 ended before Cancelar was pressed at %2").arg(boxName).arg(fraction));
    return press.latency();
}

void BatchProbe::report(const char* key, const std::vector<double>& latencies, const std::vector<double>& done,
                        int intact) const
{
    printValues(key, latencies);
    printValues(QByteArray(key).append("_done").constData(), done);
    std::printf("%s_intact=%d\n", key, intact);
}

bool BatchProbe::onlyWholeFiles(const QString& folder) const
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // Counting up to the number of files found catches gaps and strays alike: with "lote 1.bin"
    // and "lote 3.bin" there are two names, and "lote 2.bin" is missing. A leftover under another
    // name raises the count and fails the same way. An empty folder passes, as after a press at 0.
    for (int n = 1; n <= names.size(); ++n) {
        const QString name = QStringLiteral("lote %1.bin").arg(n);
        QFile file(dir.filePath(name));
        if (!names.contains(name) || !file.open(QIODevice::ReadOnly) || file.readAll() != entryContent(n))
            return false;
    }
    return true;
}

void BatchProbe::cancelDownloads()
{
    rawExecute(observer_, "DELETE FROM documentos");
    // seq_1_to_6 is MariaDB's sequence table, so codigo runs from 1 to 6 and matches
    // entryContent(n). The backslashes are escaped once for C++ and once for SQL: the stored path
    // is C:\Lote\lote 1.bin.
    rawExecute(observer_, "INSERT INTO documentos (codigo, ficherodescripcion, ficherorutafisica, ficherocontenido) "
                          "SELECT seq, CONCAT('Lote ', seq), CONCAT('C:\\\\Lote\\\\lote ', seq, '.bin'), "
                          "REPEAT(MD5(seq), " + QByteArray::number(fileBytes / 32) + ") FROM seq_1_to_" +
                              QByteArray::number(batchFiles));
    refreshWindow();
    window_.documentList()->openList();
    QTableView* list = window_.documentList()->box()->table;
    list->setFocus();
    list->selectAll();
    expect(!window_.documentList()->selection()->selectsNothing(), QStringLiteral("Ctrl+A selected nothing"));
    const QString target = folder_.filePath(QStringLiteral("destino"));
    std::vector<double> latencies;
    std::vector<double> done;
    int intact = 0;
    // Four rounds press at 0, 0.25, 0.5 and 0.75; the fraction never reaches 1, where nothing
    // would be left to cancel.
    for (int k = 0; k < options_.downloadBatchCancels; ++k) {
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        dialogs_.folders << target;
        latencies.push_back(cancelAt(downloadBatchBox, double(k) / options_.downloadBatchCancels, false,
                                     [this] { window_.batchCommands()->downloadFilesAction->trigger(); }));
        intact += onlyWholeFiles(target);
        done.push_back(double(QDir(target).entryList(QDir::Files | QDir::Hidden).size()));
    }
    report("cancel_download_batch", latencies, done, intact);
}

void BatchProbe::cancelAdds()
{
    const QString sources = folder_.filePath(QStringLiteral("escaneos"));
    QDir().mkpath(sources);
    // The fixed seed gives the same file contents on every run.
    std::mt19937 random(20261216);
    QStringList files;
    for (int i = 1; i <= batchFiles; ++i) {
        QByteArray bytes(fileBytes, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(random());
        files << QDir(sources).filePath(QStringLiteral("escaneo %1.pdf").arg(i));
        QFile file(files.back());
        expect(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(), QStringLiteral("a source file"));
    }
    // Entries above this codigo are the ones a round added; COALESCE gives 0 for an empty table,
    // where MAX is NULL.
    const QByteArray before = rawScalar(observer_, "SELECT COALESCE(MAX(codigo), 0) FROM documentos");
    std::vector<double> latencies;
    std::vector<double> done;
    int intact = 0;
    for (int k = 0; k < options_.addBatchCancels; ++k) {
        dialogs_.documentsToAdd.push_back({files, false});
        latencies.push_back(cancelAt(addBatchBox, double(k) / options_.addBatchCancels, true,
                                     [this] { window_.batchCommands()->addDocumentsAction->trigger(); }));
        // Every entry it added holds its whole file; the one under way none.
        const QByteArray whole = rawScalar(
            observer_, "SELECT COUNT(*) = COALESCE(SUM(LENGTH(ficherocontenido) = " + QByteArray::number(fileBytes) +
                           "), 0) FROM documentos WHERE codigo > " + before);
        // The query gives 1 when the entries added and those of full length are equally many. An
        // entry without contents has a NULL length, which SUM skips, so three entries with two
        // whole give 3 = 2 and the round is not intact. With no entries, COALESCE makes it 0 = 0,
        // which passes.
        intact += whole == "1";
        done.push_back(rawScalar(observer_, "SELECT COUNT(*) FROM documentos WHERE codigo > " + before).toDouble());
        rawExecute(observer_, "DELETE FROM documentos WHERE codigo > " + before);
    }
    report("cancel_add_batch", latencies, done, intact);
}

}

void runBatchCancels(TformMenuPrincipal& window, ProbeDialogs& dialogs, PacingRelay& relay, MYSQL* observer,
                     const TransferProbeOptions& options)
{
    BatchProbe probe(window, dialogs, relay, observer, options);
    std::printf("batch_files=%d\nbatch_file_mib=%lld\n", batchFiles, (long long)(fileBytes >> 20));
    if (options.downloadBatchCancels > 0)
        probe.cancelDownloads();
    if (options.addBatchCancels > 0)
        probe.cancelAdds();
}

}
