#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/PreparedStatement.h"

#include <QByteArray>

#include <vector>

// Whether rows of the table are found by a primary key.
bool hasPrimaryKey(const std::vector<ColumnInfo>& columns);

// The " WHERE ..." that finds the row `original` on the server: by primary key
// when the table has one; otherwise by every column that can be compared,
// NULL-safe, and never more than one of several identical rows. Appends the
// values it compares with to `parameters`.
QByteArray rowMatch(const std::vector<ColumnInfo>& columns, const Record& original,
                    std::vector<SqlParameter>& parameters);
