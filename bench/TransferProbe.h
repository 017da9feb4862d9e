#pragma once

#include <QtGlobal>

#include <mysql.h>

class PacingRelay;
class TformMenuPrincipal;

// Run inside the transfer probe, on its window, whose connections all pass
// through `relay`: stores a new record with a file of `bytes` and downloads
// it again, each over the paced link with the progress box's repaints
// recorded; then presses Cancelar at `downloadCancels` moments spread over a
// download and `storeCancels` moments over a store, checking each time that
// the target file and the server (through `observer`, a connection of its
// own) are as before; then Cancelar of the batches (bench/BatchCancelProbe.h).
// Prints the figures as "key=value" lines, in seconds,
// comma-separated; returns non-zero when a step went wrong.
namespace bench {

class ProbeDialogs;

struct TransferProbeOptions {
    qint64 bytes = 15 * 1024 * 1024;
    qint64 rate = 2 * 1000 * 1000; // bytes a second, each way
    int downloadCancels = 20;
    int storeCancels = 10;
    bool repaints = true;
    int addBatchCancels = 10;
    int downloadBatchCancels = 10;
};

// Far above the slow link and slow enough that the box's figure, which moves
// every 30 ms, stops the fast part of a CancelPress close to where it should.
constexpr qint64 fastForwardRate = 16 * 1000 * 1000;

int runTransferProbe(TformMenuPrincipal& window, ProbeDialogs& dialogs, PacingRelay& relay, MYSQL* observer,
                     const TransferProbeOptions& options);

}
