#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/PreparedStatement.h"

#include <QByteArray>

#include <vector>

// Whether columns of a row still hold, on the server, the values this program
// holds for them: what tells a change by another user from none.

// The columns of `values` that differ from `original`: the ones an update sets.
std::vector<size_t> changedColumns(const Record& original, const Record& values);

// Of `changed`, the ones whose value as read is in memory and can be compared;
// a value left on the server was never seen here.
std::vector<size_t> comparableColumns(const std::vector<ColumnInfo>& columns, const Record& original,
                                      const std::vector<size_t>& changed);

// A test, true or false and never NULL, that the server's value of `column`
// equals one of `accepted`; appends the values it compares with to `parameters`.
QByteArray holdsOneOf(const ColumnInfo& column, const std::vector<CellValue>& accepted,
                      std::vector<SqlParameter>& parameters);
