#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/DbConnection.h"

#include <vector>

// Lookups of what one column of row `original` holds on the server now, the
// row found the way an update finds it. Both raise when the row is no longer
// on the server.

// The value itself; only that value is read and held.
CellValue readStoredValue(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns,
                          const Record& original, int column);

// Its size in bytes (0 for NULL), without sending the value.
qint64 readStoredSize(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns,
                      const Record& original, int column);
