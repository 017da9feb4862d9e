#pragma once

#include "store/PreparedStatement.h"
#include "ui/BatchOutcome.h"
#include "ui/ModalDialogs.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

class DbConnection;
class DocumentTable;
class TransferObserver;

// The entries a command works on: the rows of the documents table for which
// `condition` (SQL over its columns, with placeholders for `parameters`)
// holds; empty: every row.
struct EntriesWhere {
    QByteArray condition;
    std::vector<SqlParameter> parameters;
};

// What to do with the files already in the folder, asked once for the batch.
using ExistingFilesQuestion = std::function<ExistingFiles(const QString& fileName)>;

// "Descargar ficheros…": each entry's file written into `folder` under the
// file-name part of its stored path made safe for the file system, the
// second of a name as "nombre (2).ext". The entries are read by key windows
// and each file streamed to a temporary file that takes its name once
// complete, on a worker's connection the observer sees and may cancel: a
// cancel or a failure leaves the file under way absent and those written
// before it in place. A file already in the folder is replaced only when
// `ask`, asked on the calling thread the first time, says so for the batch.
// Entries without a file are left out, named in the outcome.
BatchOutcome downloadFiles(DbConnection& connection, DocumentTable& table, const EntriesWhere& entries,
                           const QString& folder, const ExistingFilesQuestion& ask, TransferObserver* observer);
