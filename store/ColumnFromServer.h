#pragma once

// For store/*.cpp only: it brings in the client library's own header.

#include "store/ColumnInfo.h"

#include <mysql.h>

// What the table needs to know of a column, from what the server said of it.
ColumnInfo columnFromServer(const MYSQL_FIELD& field);
