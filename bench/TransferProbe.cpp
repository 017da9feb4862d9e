/*
 * Drives the program's window through its own buttons while its traffic passes a relay of
 * adjustable speed, and prints repaint and cancel timings. A Probe first stores a record with a
 * known random attachment, which the downloads then fetch and the cancelled stores try to add
 * again. Each step sets the relay's rate, queues the dialog answers, clicks, and then compares the
 * window, the folder or the server with what should be there. The batch cancels run last, once the
 * Probe and its temporary folder are gone.
 */
#include "bench/TransferProbe.h"

#include "bench/BatchCancelProbe.h"
#include "bench/BoxPaints.h"
#include "bench/CancelPress.h"
#include "bench/ProbeDialogs.h"
#include "bench/ProbeOutput.h"
#include "bench/Support.h"
#include "ui/DbNavigator.h"
#include "ui/UnidadMenuPrincipal.h"

#include "relay/PacingRelay.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>
#include <cstring>
#include <random>

namespace bench {

namespace {

// Differs from the attachment, so a comparison tells an untouched target from a replaced one.
const QByteArray targetBefore = "what the user had there before";
const QString downloadBox = QStringLiteral("DownloadProgressBox");
const QString storeBox = QStringLiteral("PostProgressBox");

// The fixed seed gives the same attachment in each run, and random bytes leave compression nothing
// to gain. Filled in whole 8-byte words: the default 15 MiB is 15728640 bytes, or 1966080 words.
QByteArray randomBytes(qint64 size)
{
    std::mt19937_64 generator(20261215);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i + 8 <= size; i += 8) {
        const quint64 word = generator();
        std::memcpy(bytes.data() + i, &word, 8);
    }
    return bytes;
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write %1").arg(path));
}

// An unreadable file gives a marker text that equals neither the attachment nor targetBefore, so
// the comparisons fail instead of seeing an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}


// storeFirst() must run before the other steps, which need its record. The window, dialogs, relay
// and observer are borrowed and must outlive the Probe.
class Probe {
public:
    Probe(TformMenuPrincipal& window, ProbeDialogs& dialogs, PacingRelay& relay, MYSQL* observer,
          const TransferProbeOptions& options)
        : window_(window), dialogs_(dialogs), relay_(relay), observer_(observer), options_(options),
          content_(randomBytes(options.bytes)), source_(folder_.filePath(QStringLiteral("adjunto.bin"))),
          target_(folder_.filePath(QStringLiteral("destino.bin")))
    {
        writeAll(source_, content_);
    }

    void storeFirst();
    void downloadWhole();
    void cancelDownloads();
    void cancelStores();

private:
    // The steps check their outcome right after a click, so they rely on click() returning only
    // when the window has finished handling it.
    void click(DbNavigator::Button button) { window_.navigator()->button(button)->click(); }
    void attach();
    void expect(bool holds, const QString& what) const;
    void printRepaints(const char* prefix, const BoxPaints& paints) const;
    // Only the attached file and the target: no temporary file left.
    bool folderClean() const;
    // Asked over the observer's connection, so the count comes from the server and not from what
    // the window believes.
    QByteArray rowCount() const { return rawScalar(observer_, "SELECT COUNT(*) FROM documentos"); }

    TformMenuPrincipal& window_;
    ProbeDialogs& dialogs_;
    PacingRelay& relay_;
    MYSQL* observer_;
    TransferProbeOptions options_;
    // Declared before source_ and target_, whose paths are built from it: members are initialised
    // in the order of declaration.
    QTemporaryDir folder_;
    QByteArray content_;
    QString source_;
    QString target_;
};

// An error box fails the step even when `holds` is true, and its message takes the place of
// `what`. The count is never set back here, so a box from an earlier step also fails the next
// check.
void Probe::expect(bool holds, const QString& what) const
{
    if (!holds || dialogs_.errors != 0)
        fail(QStringLiteral("transfer probe: %1").arg(dialogs_.errors ? QStringLiteral("an error box") : what));
}

void Probe::attach()
{
    dialogs_.filesToOpen << source_;
    window_.attachButton()->click();
    expect(window_.tTabla().tTablaficherocontenido.dataSize() == options_.bytes, QStringLiteral("attach"));
}

bool Probe::folderClean() const
{
    // Hidden files are listed too, so a leftover with a dot name is noticed. The target has to
    // exist for the list to match, which is why the callers write it beforehand.
    QStringList names = QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names == QStringList{QStringLiteral("adjunto.bin"), QStringLiteral("destino.bin")};
}

void Probe::printRepaints(const char* prefix, const BoxPaints& paints) const
{
    expect(paints.repaints() > 0 && !paints.gaps().empty(), QStringLiteral("the box never painted bytes moving"));
    printValues(QByteArray(prefix).append("_gaps").constData(), paints.gaps());
    std::printf("%s_first_bytes_wait=%.6f\n%s_final_wait=%.6f\n%s_repaints=%d\n", prefix, paints.firstBytesWait(),
                prefix, paints.finalWait(), prefix, paints.repaints());
}

void Probe::storeFirst()
{
    // The slow link is needed here only when the repaints are reported; otherwise this store
    // merely prepares the record.
    relay_.setRate(options_.repaints ? options_.rate : 0);
    click(DbNavigator::Insert);
    attach();
    {
        // Created before the click, since the store is over by the time the click returns. The
        // block ends the recording before the refresh.
        const BoxPaints paints(storeBox);
        click(DbNavigator::Post);
        expect(window_.tTabla().state() == RecordState::Browse, QStringLiteral("the first store"));
        if (options_.repaints)
            printRepaints("repaint_store", paints);
    }
    relay_.setRate(0);
    // The attachment stays on the server only from here.
    click(DbNavigator::Refresh);
}

void Probe::downloadWhole()
{
    // Old bytes go in first, so finding the attachment there afterwards proves that this download
    // replaced them.
    writeAll(target_, targetBefore);
    relay_.setRate(options_.rate);
    dialogs_.filesToSave << target_;
    const BoxPaints paints(downloadBox);
    window_.downloadButton()->click();
    relay_.setRate(0);
    expect(readAll(target_) == content_, QStringLiteral("the whole download"));
    printRepaints("repaint_download", paints);
}

// At moment k of n: 0 is as soon as the box shows, before a byte has come.
void Probe::cancelDownloads()
{
    std::vector<double> latencies;
    int intact = 0;
    // With the default 20 cancels the moments are 0, 0.05 and so on up to 0.95; 1, the end of the
    // transfer, is never asked for. The target is rewritten each time so that one round cannot
    // affect the next.
    for (int k = 0; k < options_.downloadCancels; ++k) {
        writeAll(target_, targetBefore);
        dialogs_.filesToSave << target_;
        // Has to exist before the click, which does not return until the download has ended or
        // been cancelled.
        const CancelPress press(&window_, downloadBox, double(k) / options_.downloadCancels, relay_, options_.rate,
                                fastForwardRate);
        window_.downloadButton()->click();
        relay_.setRate(0);
        expect(press.latency() >= 0, QStringLiteral("download %1 ended before Cancelar was pressed").arg(k));
        latencies.push_back(press.latency());
        // A changed target or a leftover file does not stop the probe; it only makes the printed
        // count smaller than the number of cancels.
        intact += readAll(target_) == targetBefore && folderClean();
    }
    printValues("cancel_download", latencies);
    std::printf("cancel_download_intact=%d\n", intact);
}

// One inserted record serves all the rounds, because a cancelled store leaves it in the Insert
// state with its file attached.
void Probe::cancelStores()
{
    QByteArray rowsBefore = rowCount();
    click(DbNavigator::Insert);
    attach();
    std::vector<double> latencies;
    int intact = 0;
    for (int k = 0; k < options_.storeCancels; ++k) {
        const CancelPress press(&window_, storeBox, double(k) / options_.storeCancels, relay_, options_.rate,
                                fastForwardRate);
        click(DbNavigator::Post);
        relay_.setRate(0);
        expect(press.latency() >= 0, QStringLiteral("store %1 ended before Cancelar was pressed").arg(k));
        latencies.push_back(press.latency());
        // As after a failed post: still inserting, the file still attached, nothing on the server.
        intact += window_.tTabla().state() == RecordState::Insert &&
                  window_.tTabla().tTablaficherocontenido.dataSize() == options_.bytes && rowCount() == rowsBefore;
        // Pressed after the commit: stored, as the window says; the next one starts afresh.
        if (window_.tTabla().state() != RecordState::Insert) {
            // This round was not counted as intact above. The new count becomes the baseline: if
            // the late commit took the table from 1 row to 2, the following rounds expect 2.
            rowsBefore = rowCount();
            click(DbNavigator::Insert);
            attach();
        }
    }
    // Set before the click so that a question about dropping the pending record is answered yes.
    // The answer stays true in the shared dialogs for whatever runs after.
    dialogs_.confirmAnswer = true;
    click(DbNavigator::Cancel);
    printValues("cancel_store", latencies);
    std::printf("cancel_store_intact=%d\n", intact);
}

}

int runTransferProbe(TformMenuPrincipal& window, ProbeDialogs& dialogs, PacingRelay& relay, MYSQL* observer,
                     const TransferProbeOptions& options)
{
    // Any one of these parts needs the stored record, so storeFirst() runs even when no repaints
    // are wanted. A failed check in the Probe exits through fail() and never reaches the return.
    if (options.repaints || options.downloadCancels > 0 || options.storeCancels > 0) {
        Probe probe(window, dialogs, relay, observer, options);
        probe.storeFirst();
        if (options.repaints)
            probe.downloadWhole();
        if (options.downloadCancels > 0)
            probe.cancelDownloads();
        if (options.storeCancels > 0)
            probe.cancelStores();
    }
    if (options.addBatchCancels > 0 || options.downloadBatchCancels > 0)
        runBatchCancels(window, dialogs, relay, observer, options);
    // Output to a pipe is buffered in full, so the figures are pushed out here and do not depend
    // on how the process ends.
    std::fflush(stdout);
    return 0;
}

}
