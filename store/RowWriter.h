#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/DbConnection.h"
#include "store/PreparedStatement.h"

#include <vector>

// Writes single rows of one table: each write is one auto-committed
// statement with every value bound as a parameter.
class RowWriter {
public:
    RowWriter(DbConnection& connection, QString tableName, const std::vector<ColumnInfo>& columns);

    // Inserts the columns that have a value, so the server fills in its
    // defaults, and returns the row as the server stored it.
    Record insert(const Record& values);
    // Sets the columns whose values differ from `original`; the row is found
    // by `original`. Raises when no row matches.
    void update(const Record& original, const Record& values);
    // Deletes the row `original` identifies. A row already gone is no error
    // when found by primary key; without one, finding no row raises.
    void remove(const Record& original);

private:
    SqlParameter parameter(int column, const CellValue& value) const;
    void checkSize(const std::vector<SqlParameter>& parameters) const;
    QByteArray newRowClause(Record& located, quint64 insertId, std::vector<SqlParameter>& parameters) const;
    Record readBack(const Record& sent, quint64 insertId);

    DbConnection& connection_;
    QByteArray quotedTable_;
    const std::vector<ColumnInfo>& columns_;
};
