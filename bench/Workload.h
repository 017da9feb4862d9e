#pragma once

#include "bench/References.h"
#include "bench/Support.h"

#include "store/DbConnection.h"
#include "store/DocumentTable.h"

#include <QString>

// The program's own steps, taken the way the window takes them, that the
// measurements time against the bare references.
namespace bench {

struct OpenConnection {
    DbConnection connection;
    explicit OpenConnection(const Environment& env, const QString& database);
};

// The bytes of every value of every row of the open table, and its row count.
qint64 storedBytesOf(DocumentTable& table, qint64& rows);

// A record of `contentBytes` of attachment, its texts with accents and a Windows path.
NewDocument newDocument(qint64 contentBytes);

// The new-record steps as the window takes them: insert (which stamps the
// date), set the fields, post.
void postThroughTable(DocumentTable& table, const NewDocument& document);

// "Descargar fichero" through the window's own command, with `target` as the
// answer of the save dialog and no busy box.
void downloadAsTheWindowDoes(DocumentTable& table, const DbConnection& connection, const QString& target);

void moveTo(DocumentTable& table, quint64 codigo);

// Deleting a large row leaves its pages to the purge thread; the next
// measurement must not share the server with that work.
void waitForPurge(MYSQL* admin);

}
