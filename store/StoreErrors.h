#pragma once

#include "common/DossavaError.h"

#include <mysql.h>

// Factories for the errors the store raises, so each message is worded once.
namespace StoreErrors {

DossavaError sqlError(MYSQL* connection);
DossavaError sqlError(MYSQL_STMT* statement);
DossavaError sqlError(const QString& message, unsigned errorNumber = 0);
DossavaError closedDataset();
DossavaError emptyDataset();
DossavaError notEditing();
DossavaError fieldNotFound(const QString& fieldName);
DossavaError typeMismatch(const QString& fieldName, const QString& expected, const QString& actual);

}
