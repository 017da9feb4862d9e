#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/DbConnection.h"
#include "store/PreparedStatement.h"
#include "store/SqlTable.h"

#include <vector>

// Writes single rows of one table: each write is one auto-committed
// statement with every value bound as a parameter. A write whose values
// stream past workerTransferBytes runs on a worker with a connection of its
// own, which the connection's transfer observer may cancel (UserCancelled,
// nothing stored); any other on the connection itself.
class RowWriter {
public:
    RowWriter(DbConnection& connection, QString tableName, const std::vector<ColumnInfo>& columns);

    // Inserts the columns that have a value, so the server fills in its
    // defaults, and returns the row as the server stored it.
    Record insert(const Record& values);
    // Sets the columns whose values differ from `original`, on the row
    // `original` identifies. By primary key, only while each of those columns
    // still holds, on the server, its value in `original` or already the new
    // one: when another user changed one of them to something else, nothing
    // is stored and those columns are returned. Raises when the row is gone.
    std::vector<size_t> update(const Record& original, const Record& values);
    // The same, storing over whatever other users changed meanwhile.
    void overwrite(const Record& original, const Record& values);
    // Deletes the row `original` identifies. A row already gone is no error
    // when found by primary key; without one, finding no row raises.
    void remove(const Record& original);

private:
    bool tryUpdate(const Record& original, const Record& values, SqlTable::Guard guard);
    std::vector<size_t> changedOnBothSides(const Record& original, const Record& values);
    void checkSize(const std::vector<SqlParameter>& parameters) const;
    WriteOutcome executeWrite(const SqlStatement& statement);
    Record readBack(const Record& sent, quint64 insertId);
    // The columns a new row is read back with, once stored.
    std::vector<size_t> columnsReadBack(const Record& sent) const;
    // The row `located` with the values read back (`rows`, one row of the
    // `reread` columns) and the large objects left on the server marked so.
    Record asStored(Record located, const std::vector<size_t>& reread, const std::vector<Record>& rows) const;

    SqlTable table_;
};
