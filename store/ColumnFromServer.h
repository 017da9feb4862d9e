#pragma once

// For store/*.cpp only: it brings in the client library's own header.

#include "store/ColumnInfo.h"

#include <mysql.h>

// What the table needs to know of a column, from what the server said of it.
ColumnInfo columnFromServer(const MYSQL_FIELD& field);

// Whether a column of a read's result is still `known`, as the table was
// described: the same name and kind and, with all facts, the same length,
// fractional digits, generated values and, for a table read by its primary
// key, the same part in that key.
bool showsColumn(const MYSQL_FIELD& field, const ColumnInfo& known, ColumnFacts facts, bool keyed);
