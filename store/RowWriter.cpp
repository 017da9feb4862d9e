#include "store/RowWriter.h"

#include "store/SqlText.h"
#include "store/StoreErrors.h"

#include <QByteArrayList>

namespace {

DossavaError rowNotFound()
{
    return DossavaError(QStringLiteral("No se ha podido guardar el registro: no se encuentra en el servidor "
                                       "(otro usuario puede haberlo borrado o cambiado)."));
}

}

RowWriter::RowWriter(DbConnection& connection, QString tableName, const std::vector<ColumnInfo>& columns)
    : connection_(connection), quotedTable_(quotedIdentifier(tableName)), columns_(columns)
{
}

bool RowWriter::hasPrimaryKey() const
{
    for (const ColumnInfo& column : columns_)
        if (column.isPrimaryKey)
            return true;
    return false;
}

SqlParameter RowWriter::parameter(int column, const CellValue& value) const
{
    return {value, columns_[size_t(column)].isBinary()};
}

QByteArray RowWriter::whereClause(const Record& original, std::vector<SqlParameter>& parameters) const
{
    // By primary key when there is one; otherwise by every column that can be
    // compared, NULL-safe, and never more than one of several identical rows.
    const bool byKey = hasPrimaryKey();
    QByteArrayList conditions;
    for (size_t i = 0; i < columns_.size(); ++i) {
        const ColumnInfo& column = columns_[i];
        if (byKey ? !column.isPrimaryKey : column.isLargeObject())
            continue;
        conditions << quotedIdentifier(column.name) + (byKey ? " = ?" : " <=> ?");
        parameters.push_back(parameter(int(i), original[i]));
    }
    return " WHERE " + conditions.join(" AND ") + (byKey ? "" : " LIMIT 1");
}

void RowWriter::checkSize(const std::vector<SqlParameter>& parameters) const
{
    // The server takes a streamed value of up to max_allowed_packet bytes and
    // refuses a larger one at execution; refusing it here, before anything is
    // sent, spares the upload and says why in words the user can act on.
    const qint64 limit = connection_.maxAllowedPacket();
    for (const SqlParameter& parameter : parameters)
        if (limit > 0 && parameter.value.bytes.size() > limit)
            throw StoreErrors::sqlError(
                QStringLiteral("Un valor del registro ocupa %1 bytes y el servidor admite como máximo %2 bytes "
                               "por valor (max_allowed_packet). Reduzca el fichero adjunto o pida al "
                               "administrador que aumente ese límite")
                    .arg(parameter.value.bytes.size())
                    .arg(limit));
}

Record RowWriter::insert(const Record& values)
{
    QByteArrayList names;
    QByteArrayList placeholders;
    std::vector<SqlParameter> parameters;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (values[i].isNull)
            continue;
        names << quotedIdentifier(columns_[i].name);
        placeholders << "?";
        parameters.push_back(parameter(int(i), values[i]));
    }
    checkSize(parameters);
    connection_.ensureAlive();
    PreparedStatement statement(connection_.handle(), "INSERT INTO " + quotedTable_ + " (" + names.join(", ") +
                                                          ") VALUES (" + placeholders.join(", ") + ")",
                                connection_.maxAllowedPacket());
    statement.setObserver(connection_.transferObserver());
    statement.execute(parameters);
    return readBack(values, statement.insertId());
}

Record RowWriter::readBack(const Record& sent, quint64 insertId)
{
    // Find the new row by its key: the generated value for an AUTO_INCREMENT
    // column, the sent values for the others. Without a usable key the
    // record keeps the values as sent.
    if (!hasPrimaryKey())
        return sent;
    QByteArrayList conditions;
    std::vector<SqlParameter> keyParameters;
    Record located = sent;
    for (size_t i = 0; i < columns_.size(); ++i) {
        const ColumnInfo& column = columns_[i];
        if (!column.isPrimaryKey)
            continue;
        if (sent[i].isNull && column.isAutoIncrement && insertId != 0)
            located[i] = CellValue::of(QByteArray::number(insertId));
        if (located[i].isNull)
            return sent;
        conditions << quotedIdentifier(column.name) + " = ?";
        keyParameters.push_back(parameter(int(i), located[i]));
    }

    // Large objects that were sent are not read back: they are what was sent.
    QByteArrayList names;
    std::vector<size_t> reread;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].isLargeObject() && !sent[i].isNull)
            continue;
        names << quotedIdentifier(columns_[i].name);
        reread.push_back(i);
    }
    std::vector<Record> rows;
    try {
        PreparedStatement select(connection_.handle(), "SELECT " + names.join(", ") + " FROM " + quotedTable_ +
                                                           " WHERE " + conditions.join(" AND "));
        select.execute(keyParameters);
        rows = select.fetchAll();
    } catch (const DossavaError&) {
        // The row is stored already; failing the post now would have the
        // user store it a second time.
        return located;
    }
    if (rows.size() != 1)
        return located;
    for (size_t j = 0; j < reread.size(); ++j)
        located[reread[j]] = rows.front()[j];
    return located;
}

void RowWriter::update(const Record& original, const Record& values)
{
    QByteArrayList assignments;
    std::vector<SqlParameter> parameters;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (values[i] == original[i])
            continue;
        assignments << quotedIdentifier(columns_[i].name) + " = ?";
        parameters.push_back(parameter(int(i), values[i]));
    }
    if (assignments.isEmpty())
        return;
    const QByteArray where = whereClause(original, parameters);
    checkSize(parameters);
    connection_.ensureAlive();
    PreparedStatement statement(connection_.handle(), "UPDATE " + quotedTable_ + " SET " + assignments.join(", ") + where,
                                connection_.maxAllowedPacket());
    statement.setObserver(connection_.transferObserver());
    statement.execute(parameters);
    if (statement.affectedRows() == 0)
        throw rowNotFound();
}

void RowWriter::remove(const Record& original)
{
    std::vector<SqlParameter> parameters;
    const QByteArray where = whereClause(original, parameters);
    connection_.ensureAlive();
    PreparedStatement statement(connection_.handle(), "DELETE FROM " + quotedTable_ + where);
    statement.execute(parameters);
}
