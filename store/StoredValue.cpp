#include "store/StoredValue.h"

#include "store/PreparedStatement.h"
#include "store/RowMatch.h"
#include "store/SqlText.h"
#include "store/StoreErrors.h"

namespace {

// The one row of `SELECT expression` over the row `original` matches; by key
// or with LIMIT 1 there is one at most.
Record selectFromRow(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns,
                     const Record& original, const QByteArray& expression)
{
    std::vector<SqlParameter> parameters;
    const QByteArray sql =
        "SELECT " + expression + " FROM " + quotedIdentifier(tableName) + rowMatch(columns, original, parameters);
    connection.ensureAlive();
    PreparedStatement statement(connection.handle(), sql);
    statement.execute(parameters);
    std::vector<Record> rows = statement.fetchAll();
    if (rows.empty())
        throw StoreErrors::rowToDownloadGone();
    return std::move(rows.front());
}

}

CellValue readStoredValue(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns,
                          const Record& original, int column)
{
    // Read into a buffer of the value's real length.
    Record row = selectFromRow(connection, tableName, columns, original, quotedIdentifier(columns[size_t(column)].name));
    return std::move(row.front());
}

qint64 readStoredSize(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns,
                      const Record& original, int column)
{
    const Record row = selectFromRow(connection, tableName, columns, original,
                                     "OCTET_LENGTH(" + quotedIdentifier(columns[size_t(column)].name) + ")");
    return row.front().isNull ? 0 : row.front().bytes.toLongLong();
}
