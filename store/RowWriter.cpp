#include "store/RowWriter.h"

#include "store/ChangeGuard.h"
#include "store/RowMatch.h"
#include "store/SqlText.h"
#include "store/StoreErrors.h"
#include "store/WrittenRow.h"

#include <QByteArrayList>

RowWriter::RowWriter(DbConnection& connection, QString tableName, const std::vector<ColumnInfo>& columns)
    : connection_(connection), quotedTable_(quotedIdentifier(tableName)), columns_(columns)
{
}

SqlParameter RowWriter::parameter(int column, const CellValue& value) const
{
    return {value, columns_[size_t(column)].isBinary()};
}

void RowWriter::checkSize(const std::vector<SqlParameter>& parameters) const
{
    // The server takes a streamed value of up to max_allowed_packet bytes and
    // refuses a larger one at execution; refusing it here, before anything is
    // sent, spares the upload and says why in words the user can act on.
    const qint64 limit = connection_.maxAllowedPacket();
    for (const SqlParameter& parameter : parameters)
        if (limit > 0 && parameter.value.bytes.size() > limit)
            throw StoreErrors::valueTooLarge(parameter.value.bytes.size(), limit);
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
    const QByteArray sql =
        "INSERT INTO " + quotedTable_ + " (" + names.join(", ") + ") VALUES (" + placeholders.join(", ") + ")";
    // The record shows the row as the server stored it: its defaults and
    // generated values, so it can be found again to be changed or deleted.
    // Where the server can, the INSERT itself returns them.
    const std::vector<size_t> stored = columnsReadBack(values);
    if (!connection_.insertReturnsRows() || stored.empty())
        return readBack(values, executeWrite(connection_, sql, parameters).insertId);
    const WriteOutcome outcome = executeWrite(connection_, sql + " RETURNING " + namesOf(stored), parameters);
    return asStored(values, stored, outcome.rows);
}

std::vector<size_t> RowWriter::columnsReadBack(const Record& sent) const
{
    // Large objects that were sent are not read back: they are what was sent.
    // One the rows are read without is not read here either: it stays on the
    // server until a command needs it.
    std::vector<size_t> columns;
    for (size_t i = 0; i < columns_.size(); ++i)
        if (!columns_[i].staysOnServer && !(columns_[i].isLargeObject() && !sent[i].isNull))
            columns.push_back(i);
    return columns;
}

QByteArray RowWriter::namesOf(const std::vector<size_t>& columns) const
{
    QByteArrayList names;
    for (size_t i : columns)
        names << quotedIdentifier(columns_[i].name);
    return names.join(", ");
}

Record RowWriter::asStored(Record located, const std::vector<size_t>& reread, const std::vector<Record>& rows) const
{
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].staysOnServer && located[i].isNull)
            located[i] = CellValue::keptOnServer();
    if (rows.size() != 1)
        return located;
    for (size_t j = 0; j < reread.size(); ++j)
        located[reread[j]] = rows.front()[j];
    return located;
}

QByteArray RowWriter::newRowClause(Record& located, quint64 insertId, std::vector<SqlParameter>& parameters) const
{
    // The value the server generated finds the row whatever the keys; a
    // primary key finds it when every key value was sent.
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!columns_[i].isAutoIncrement || insertId == 0)
            continue;
        if (located[i].isNull)
            located[i] = CellValue::of(QByteArray::number(insertId));
        parameters.push_back(parameter(int(i), located[i]));
        return " WHERE " + quotedIdentifier(columns_[i].name) + " = ?";
    }
    bool keySent = hasPrimaryKey(columns_);
    for (size_t i = 0; i < columns_.size(); ++i)
        keySent = keySent && (!columns_[i].isPrimaryKey || !located[i].isNull);
    if (keySent)
        return rowMatch(columns_, located, parameters);

    // Otherwise by the values sent, the unsent ones holding defaults unknown
    // here; large objects are left out, as comparing them reads every one.
    QByteArrayList conditions;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (located[i].isNull || columns_[i].isLargeObject())
            continue;
        conditions << quotedIdentifier(columns_[i].name) + " <=> ?";
        parameters.push_back(parameter(int(i), located[i]));
    }
    return conditions.isEmpty() ? QByteArray() : " WHERE " + conditions.join(" AND ") + " LIMIT 1";
}

Record RowWriter::readBack(const Record& sent, quint64 insertId)
{
    Record located = sent;
    std::vector<SqlParameter> keyParameters;
    const QByteArray where = newRowClause(located, insertId, keyParameters);
    if (where.isEmpty())
        return sent;
    const std::vector<size_t> reread = columnsReadBack(sent);
    std::vector<Record> rows;
    try {
        rows = connection_.read("SELECT " + namesOf(reread) + " FROM " + quotedTable_ + where, keyParameters);
    } catch (const DossavaError&) {
        // The row is stored already; failing the post now would have the
        // user store it a second time.
    }
    return asStored(std::move(located), reread, rows);
}

std::vector<size_t> RowWriter::update(const Record& original, const Record& values)
{
    // Without a key the row is found by every value read already.
    const Guard guard = hasPrimaryKey(columns_) ? Guard::AsRead : Guard::None;
    if (tryUpdate(original, values, guard))
        return {};
    if (guard == Guard::None)
        throw StoreErrors::rowToStoreGone();
    const std::vector<size_t> conflicts = changedOnBothSides(original, values);
    if (!conflicts.empty())
        return conflicts;
    // The other user's changes agree with this one's, or were undone: store
    // while that still holds.
    if (tryUpdate(original, values, Guard::AsReadOrAsNew))
        return {};
    // Changed again as it was looked at: every column this user changed is in question.
    return comparableColumns(columns_, original, changedColumns(original, values));
}

void RowWriter::overwrite(const Record& original, const Record& values)
{
    if (!tryUpdate(original, values, Guard::None))
        throw StoreErrors::rowToStoreGone();
}

bool RowWriter::tryUpdate(const Record& original, const Record& values, Guard guard)
{
    const std::vector<size_t> changed = changedColumns(original, values);
    if (changed.empty())
        return true;
    QByteArrayList assignments;
    std::vector<SqlParameter> parameters;
    for (size_t i : changed) {
        assignments << quotedIdentifier(columns_[i].name) + " = ?";
        parameters.push_back(parameter(int(i), values[i]));
    }
    QByteArray where = rowMatch(columns_, original, parameters);
    where += guardClause(original, values, guard, parameters);
    checkSize(parameters);
    const WriteOutcome outcome =
        executeWrite(connection_, "UPDATE " + quotedTable_ + " SET " + assignments.join(", ") + where, parameters);
    // The connection counts matched rows, not changed ones, so a row that
    // already held these values still counts.
    return outcome.affectedRows != 0;
}

QByteArray RowWriter::guardClause(const Record& original, const Record& values, Guard guard,
                                  std::vector<SqlParameter>& parameters) const
{
    if (guard == Guard::None)
        return {};
    QByteArray clause;
    for (size_t i : comparableColumns(columns_, original, changedColumns(original, values))) {
        std::vector<CellValue> accepted{original[i]};
        if (guard == Guard::AsReadOrAsNew)
            accepted.push_back(values[i]);
        clause += " AND " + holdsOneOf(columns_[i], accepted, parameters);
    }
    return clause;
}

std::vector<size_t> RowWriter::changedOnBothSides(const Record& original, const Record& values)
{
    // Compared on the server, so the other user's values are never sent here.
    const std::vector<size_t> compared = comparableColumns(columns_, original, changedColumns(original, values));
    QByteArrayList tests;
    std::vector<SqlParameter> parameters;
    for (size_t i : compared)
        tests << holdsOneOf(columns_[i], {original[i], values[i]}, parameters);
    if (tests.isEmpty())
        tests << "1";
    const QByteArray where = rowMatch(columns_, original, parameters);
    checkSize(parameters);
    const std::vector<Record> rows =
        connection_.read("SELECT " + tests.join(", ") + " FROM " + quotedTable_ + where, parameters);
    if (rows.empty())
        throw StoreErrors::rowToStoreGone();
    std::vector<size_t> conflicts;
    for (size_t j = 0; j < compared.size(); ++j)
        if (rows.front()[j].bytes == "0")
            conflicts.push_back(compared[j]);
    return conflicts;
}

void RowWriter::remove(const Record& original)
{
    std::vector<SqlParameter> parameters;
    const QByteArray where = rowMatch(columns_, original, parameters);
    const WriteOutcome outcome = connection_.write("DELETE FROM " + quotedTable_ + where, parameters);
    // By key, no row means it is gone already, as the user asked. Without a
    // key it may as well mean another user changed it, and then it is still there.
    if (!hasPrimaryKey(columns_) && outcome.affectedRows == 0)
        throw StoreErrors::rowToDeleteGone();
}
