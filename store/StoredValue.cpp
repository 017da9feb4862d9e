#include "store/StoredValue.h"

#include "common/DossavaError.h"
#include "store/PreparedStatement.h"
#include "store/RowMatch.h"
#include "store/SqlText.h"

namespace {

DossavaError rowGone()
{
    return DossavaError(QStringLiteral("No se ha podido descargar el fichero: el registro no se encuentra en el "
                                       "servidor (otro usuario puede haberlo borrado o cambiado)."));
}

}

CellValue readStoredValue(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns,
                          const Record& original, int column)
{
    std::vector<SqlParameter> parameters;
    const QByteArray sql = "SELECT " + quotedIdentifier(columns[size_t(column)].name) + " FROM " +
                           quotedIdentifier(tableName) + rowMatch(columns, original, parameters);
    connection.ensureAlive();
    PreparedStatement statement(connection.handle(), sql);
    statement.execute(parameters);
    // By key or with LIMIT 1: one row at most, read into a buffer of its real length.
    std::vector<Record> rows = statement.fetchAll();
    if (rows.empty())
        throw rowGone();
    return std::move(rows.front().front());
}
