#pragma once

#include "ui/BatchOutcome.h"

#include <QStringList>

class DbConnection;
class DocumentTable;
class TransferObserver;

// "Añadir documentos…": each file becomes a new entry named after the file
// without its extension, dated now, with no remarks, and with the file and
// its path as "Añadir fichero" stores them. The batch runs on a worker's
// connection (the observer sees it go and may cancel it) and reads each file
// in pieces as it is sent. Every entry is stored on its own: a file refused
// (with the words "Añadir fichero" uses) or refused by the server is left
// out and the batch goes on; a cancel or a lost connection stops it there,
// the entry under way not stored, and the files from it on are left out.
BatchOutcome addDocuments(DbConnection& connection, DocumentTable& table, const QStringList& files,
                          TransferObserver* observer);
