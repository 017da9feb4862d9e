#pragma once

#include "common/DossavaError.h"

#include <mysql.h>

// Factories for the errors the store raises, so each message is worded once.
namespace StoreErrors {

DossavaError sqlError(MYSQL* connection);
DossavaError sqlError(MYSQL_STMT* statement);
DossavaError sqlError(const QString& message, unsigned errorNumber = 0);
// A value larger than the server's max_allowed_packet, said before it is sent.
DossavaError valueTooLarge(qint64 size, qint64 limit);
DossavaError closedDataset();
DossavaError emptyDataset();
DossavaError notEditing();
DossavaError fieldNotFound(const QString& fieldName);
DossavaError typeMismatch(const QString& fieldName, const QString& expected, const QString& actual);

}
