#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/DbConnection.h"

#include <vector>

// Reads the value one column of row `original` holds on the server now, found
// the way an update finds it. Only that value is read and held. Raises when
// the row is no longer on the server.
CellValue readStoredValue(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns,
                          const Record& original, int column);
