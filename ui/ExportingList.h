#pragma once

#include "ui/BatchOutcome.h"
#include "ui/DownloadingFiles.h"

#include <QString>

class DbConnection;
class DocumentTable;
class TransferObserver;

// "Exportar lista…": the entries written to `target` as a CSV file (see
// common/CsvText) with the columns "Nombre", "Fecha" (as the date box shows
// it), "Observación" and "Fichero" (the stored path) under a header row. The
// rows are read by key windows and written as they come, on a worker's
// connection the observer sees and may cancel (about `expectedRows` of
// them); the file takes its name only once complete, so a cancel or a
// failure leaves `target` as it was.
BatchOutcome exportList(DbConnection& connection, DocumentTable& table, const EntriesWhere& entries,
                        int expectedRows, const QString& target, TransferObserver* observer);
