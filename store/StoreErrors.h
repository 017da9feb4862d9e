#pragma once

#include "common/DossavaError.h"

#include <QString>

struct st_mysql;
struct st_mysql_stmt;

// Factories for the errors the store raises: every text the store shows the
// user is worded here, once.
namespace StoreErrors {

// The client library's last error on a connection or statement.
DossavaError sqlError(st_mysql* connection);
DossavaError sqlError(st_mysql_stmt* statement);
DossavaError sqlError(const QString& message, unsigned errorNumber = 0);
// Whether `error` is the client library's: the connection is lost or
// unusable, so no further statement can go over it.
bool isClientError(const DossavaError& error);
DossavaError outOfMemory();
// A connection in clear where the settings require TLS.
DossavaError tlsRequired();
// Items of the settings key "Servidor" that name no server, quoted as written.
DossavaError emptyServerItem(const QString& list, int position);
DossavaError invalidServerPort(const QString& item);
DossavaError unclosedServerBracket(const QString& item);
DossavaError invalidServerName(const QString& item);
// An error met on one server of several, naming that server.
DossavaError onServer(const DossavaError& error, const QString& serverLabel);
// A Galera node that is not (or no longer) part of the working cluster.
DossavaError nodeNotReady();
// A value larger than the server's max_allowed_packet, said before it is sent.
DossavaError valueTooLarge(qint64 size, qint64 limit);
DossavaError closedDataset();
DossavaError emptyDataset();
DossavaError notEditing();
DossavaError fieldNotFound(const QString& fieldName);
// The table was altered again while the program was reading it anew after
// an earlier change.
DossavaError tableChanged(const QString& tableName);
DossavaError typeMismatch(const QString& fieldName, const QString& expected, const QString& actual);
DossavaError invalidDateTime(const QString& text);
// The current row is no longer on the server as it was read, when storing
// it, deleting it, or fetching a value it left on the server.
DossavaError rowToStoreGone();
DossavaError rowToDeleteGone();
DossavaError rowToDownloadGone();
// A deleted entry that Recuperar finds put back already, or pruned.
DossavaError deletionGone();

}
