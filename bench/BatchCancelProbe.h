#pragma once

#include <mysql.h>

class PacingRelay;
class TformMenuPrincipal;

// Cancelar of the batches on the slow link, in the transfer probe's window:
// "Añadir documentos…" of a few files of some MiB, and "Descargar ficheros…"
// of as many entries selected with Ctrl+A in the list, Cancelar pressed at
// moments spread over the bytes of each batch and timed from the press until
// the box is gone. After each, the server (seen through `observer`) holds the
// added entries whole, or the folder the downloaded files whole, and nothing
// else. Prints "cancel_add_batch" and "cancel_download_batch" as the
// transfer probe prints its figures, each with its "_intact" count and the
// files each batch had done whole ("_done"), and the batch's size as
// "batch_files" and "batch_file_mib".
namespace bench {

class ProbeDialogs;
struct TransferProbeOptions;

void runBatchCancels(TformMenuPrincipal& window, ProbeDialogs& dialogs, PacingRelay& relay, MYSQL* observer,
                     const TransferProbeOptions& options);

}
