/*
 * Builds the text and parameters of the statements that insert, update, delete and re-find rows of
 * a table; running them is left to the caller. Placeholders are answered by position, so code that
 * adds a "?" must push its value at the same point in the sequence. Updates and deletes find their
 * row from the original record through rowMatch, and a guarded update also tests what its changed
 * columns hold now.
 */
#include "store/SqlTable.h"

namespace {

bool isText(const ColumnInfo& column)
{
    return column.kind == ColumnKind::String || column.kind == ColumnKind::Memo;
}

// Text is compared byte for byte as this connection reads it: the column's
// collation would take "accion" for "Acción", or "a" for "a ", and another
// user's correction would go unseen.
QByteArray comparedForm(const ColumnInfo& column)
{
    const QByteArray name = quotedIdentifier(column.name);
    // Converting first gives text one encoding whatever the column's own: "é" is the byte E9 in
    // latin1 but C3 A9 in utf8mb4.
    return isText(column) ? "CAST(CONVERT(" + name + " USING utf8mb4) AS BINARY)" : name;
}

}

std::vector<size_t> SqlTable::changedColumns(const Record& original, const Record& values)
{
    std::vector<size_t> changed;
    for (size_t i = 0; i < values.size(); ++i)
        if (!(values[i] == original[i]))
            changed.push_back(i);
    return changed;
}

std::vector<size_t> SqlTable::comparableColumns(const Record& original, const std::vector<size_t>& changed) const
{
    std::vector<size_t> comparable;
    // A value left on the server was not read into the original, so there is nothing here to
    // compare it with.
    for (size_t i : changed)
        if (!original[i].onServer && !columns_[i].staysOnServer)
            comparable.push_back(i);
    return comparable;
}

QByteArray SqlTable::holdsOneOf(size_t column, const std::vector<CellValue>& accepted,
                                std::vector<SqlParameter>& parameters) const
{
    const QByteArray form = comparedForm(columns_[column]);
    QByteArrayList tests;
    for (const CellValue& value : accepted) {
        // <=> finds NULL equal to NULL, where = would fail the test. Two accepted values for `n`
        // give (`n` <=> ? OR `n` <=> ?); the parentheses keep the OR inside the AND chain that
        // update builds.
        tests << form + " <=> ?";
        parameters.push_back({value, columns_[column].isBinary() || isText(columns_[column])});
    }
    return "(" + tests.join(" OR ") + ")";
}

// ---- inserting ----------------------------------------------------------------

bool SqlTable::insertReturnsRows() const
{
    return connection().insertReturnsRows();
}

QByteArray SqlTable::insertInto(const std::vector<size_t>& columns) const
{
    QByteArrayList placeholders;
    for (size_t i = 0; i < columns.size(); ++i)
        placeholders << "?";
    return "INSERT INTO " + quotedName_ + " (" + columnList(columns) + ") VALUES (" + placeholders.join(", ") + ")";
}

SqlStatement SqlTable::insert(const Record& values, const std::vector<size_t>& returning) const
{
    SqlStatement statement;
    std::vector<size_t> sent;
    for (size_t i = 0; i < columns_.size(); ++i) {
        // A null cell is left out, so the server fills in the column's default; with every cell
        // null the text ends "() VALUES ()", which still inserts a row.
        if (values[i].isNull)
            continue;
        sent.push_back(i);
        statement.values.push_back(parameter(i, values[i]));
    }
    statement.text = insertInto(sent);
    if (!returning.empty())
        statement.text += " RETURNING " + columnList(returning);
    return statement;
}

// Tries three ways in turn, and may write the generated id into located. An empty result means no
// condition could be built; appended to a statement as it is, it would leave every row matching.
QByteArray SqlTable::insertedRowMatch(Record& located, quint64 insertId, std::vector<SqlParameter>& parameters) const
{
    // The value the server generated finds the row whatever the keys; a
    // primary key finds it when every key value was sent.
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!columns_[i].isAutoIncrement || insertId == 0)
            continue;
        if (located[i].isNull)
            located[i] = CellValue::of(QByteArray::number(insertId));
        parameters.push_back(parameter(i, located[i]));
        return " WHERE " + quotedIdentifier(columns_[i].name) + " = ?";
    }
    // Starts false for a table without a primary key, which the loop below could not tell from one
    // whose key values were all sent.
    bool keySent = order_.keyColumnCount() > 0;
    for (size_t i = 0; i < columns_.size(); ++i)
        keySent = keySent && (!columns_[i].isPrimaryKey || !located[i].isNull);
    if (keySent)
        return rowMatch(located, parameters);

    // Otherwise by the values sent, the unsent ones holding defaults unknown
    // here; large objects are left out, as comparing them reads every one.
    QByteArrayList conditions;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (located[i].isNull || columns_[i].isLargeObject())
            continue;
        conditions << quotedIdentifier(columns_[i].name) + " <=> ?";
        parameters.push_back(parameter(i, located[i]));
    }
    return conditions.isEmpty() ? QByteArray() : " WHERE " + conditions.join(" AND ") + " LIMIT 1";
}

// ---- updating and deleting ----------------------------------------------------

SqlStatement SqlTable::update(const Record& original, const Record& values, Guard guard) const
{
    // At least one cell must differ, or the SET list is empty and the statement invalid.
    const std::vector<size_t> changed = changedColumns(original, values);
    SqlStatement statement;
    QByteArrayList assignments;
    for (size_t i : changed) {
        assignments << quotedIdentifier(columns_[i].name) + " = ?";
        statement.values.push_back(parameter(i, values[i]));
    }
    statement.text = "UPDATE " + quotedName_ + " SET " + assignments.join(", ");
    statement.text += rowMatch(original, statement.values);
    if (guard == Guard::None)
        return statement;
    // With 5 read and 7 to store, AsReadOrAsNew matches a row holding 5 or 7 but not another
    // user's 6. Unchanged columns are not tested here.
    for (size_t i : comparableColumns(original, changed)) {
        std::vector<CellValue> accepted{original[i]};
        if (guard == Guard::AsReadOrAsNew)
            accepted.push_back(values[i]);
        statement.text += " AND " + holdsOneOf(i, accepted, statement.values);
    }
    return statement;
}

SqlStatement SqlTable::holdsEither(const Record& original, const Record& values,
                                   const std::vector<size_t>& compared) const
{
    // Compared on the server, so the other user's values are never sent here.
    SqlStatement statement;
    QByteArrayList tests;
    for (size_t i : compared)
        tests << holdsOneOf(i, {original[i], values[i]}, statement.values);
    // Keeps the select list valid; whether a row comes back still tells if the original is there.
    if (tests.isEmpty())
        tests << "1";
    statement.text = selectFrom(tests.join(", "));
    statement.text += rowMatch(original, statement.values);
    return statement;
}

SqlStatement SqlTable::remove(const Record& original) const
{
    SqlStatement statement;
    statement.text = "DELETE FROM " + quotedName_;
    statement.text += rowMatch(original, statement.values);
    return statement;
}
