#include "store/SqlTable.h"

#include <algorithm>

namespace {

// A LIKE pattern that matches `text` anywhere, with '!' escaping the
// pattern's own characters in it. '!' rather than the usual backslash: what
// a backslash in SQL text means depends on the server's SQL mode, and '!'
// means one thing in every mode.
QByteArray containsPattern(const QString& text)
{
    QByteArray pattern = "%";
    for (char byte : text.toUtf8()) {
        if (byte == '%' || byte == '_' || byte == '!')
            pattern += '!';
        pattern += byte;
    }
    return pattern + '%';
}

}

QByteArray SqlTable::readColumnList() const
{
    QByteArrayList names;
    for (const ColumnInfo& column : columns_)
        if (!column.staysOnServer)
            names << quotedIdentifier(column.name);
    return names.join(", ");
}

QByteArray SqlTable::columnList(const std::vector<size_t>& columns) const
{
    QByteArrayList names;
    for (size_t i : columns)
        names << quotedIdentifier(columns_[i].name);
    return names.join(", ");
}

QByteArray SqlTable::selectFrom(const QByteArray& selected) const
{
    return "SELECT " + selected + " FROM " + quotedName_;
}

QByteArray SqlTable::selectEveryRow() const
{
    return selectFrom(readColumnList());
}

QByteArray SqlTable::countRows(const QByteArray& condition) const
{
    return selectFrom("COUNT(*)") + (condition.isEmpty() ? QByteArray() : " WHERE " + condition);
}

QByteArray SqlTable::estimatedRowCount(std::vector<SqlParameter>& parameters) const
{
    // InnoDB's own estimate, kept with the table's statistics.
    parameters.push_back({CellValue::of(tableName_.toUtf8()), false});
    return "(SELECT TABLE_ROWS FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?)";
}

QByteArray SqlTable::countWhileFewer(qint64 limit, const SqlStatement& condition,
                                    std::vector<SqlParameter>& parameters) const
{
    const QByteArray estimate = estimatedRowCount(parameters);
    parameters.insert(parameters.end(), condition.values.begin(), condition.values.end());
    return "IF(" + estimate + " < " + QByteArray::number(limit) + ", (" + countRows(condition.text) + "), NULL)";
}

// ---- one row ----------------------------------------------------------------

SqlStatement SqlTable::selectOfRow(const QByteArray& selected, const Record& original) const
{
    SqlStatement statement;
    statement.text = selectFrom(selected);
    statement.text += rowMatch(original, statement.values);
    return statement;
}

SqlStatement SqlTable::valueOfRow(int column, const Record& original) const
{
    return selectOfRow(quotedIdentifier(columns_[size_t(column)].name), original);
}

SqlStatement SqlTable::sizeOfRow(int column, const Record& original) const
{
    return selectOfRow("OCTET_LENGTH(" + quotedIdentifier(columns_[size_t(column)].name) + ")", original);
}

QByteArray SqlTable::pieceOfValueByKey(int column, qint64 pieceBytes) const
{
    std::vector<SqlParameter> unused;
    const Record anyKey(order_.keyColumnCount());
    // Positions count bytes whatever the column's type.
    return selectFrom("SUBSTRING(CAST(" + quotedIdentifier(columns_[size_t(column)].name) + " AS BINARY), ?, " +
                      QByteArray::number(pieceBytes) + ")") +
           " WHERE " + order_.comparison("=", anyKey, unused);
}

// ---- rows in key order ------------------------------------------------------

QByteArray SqlTable::selectInKeyOrder(const KeysetSelection& selection, const KeyRange& range,
                                      std::vector<SqlParameter>& parameters, const QByteArray& tag) const
{
    // Placeholders in the order the statement names them: select list first.
    parameters.insert(parameters.end(), selection.extraValues.begin(), selection.extraValues.end());
    parameters.insert(parameters.end(), selection.conditionValues.begin(), selection.conditionValues.end());
    QByteArrayList conditions;
    if (!selection.condition.isEmpty())
        conditions << selection.condition;
    if (range.key)
        conditions << order_.comparison(range.op, *range.key, parameters);
    QByteArray sql = selectFrom((tag.isEmpty() ? QByteArray() : tag + " AS dossava_part, ") + readColumnList() +
                                (selection.extra.isEmpty() ? QByteArray() : ", " + selection.extra + " AS dossava_extra"));
    if (!conditions.isEmpty())
        sql += " WHERE " + conditions.join(" AND ");
    parameters.push_back(SqlParameter::count(std::max(range.count, 1)));
    return sql + order_.orderBy(range.descending) + " LIMIT ?";
}

QByteArray SqlTable::unionInKeyOrder(const QByteArrayList& parts) const
{
    return "SELECT * FROM ((" + parts.join(") UNION ALL (") + ")) AS around" + order_.orderBy(false);
}

QByteArray SqlTable::unionByPart(const QByteArrayList& parts, const QByteArrayList& also) const
{
    return "SELECT ends.*, " + also.join(", ") + " FROM ((" + parts.join(") UNION ALL (") +
           ")) AS ends ORDER BY dossava_part, " + order_.keyColumnList();
}

// ---- finding a text ---------------------------------------------------------

QByteArray SqlTable::containsCondition(const std::vector<ColumnInfo>& columns, const QString& text,
                                       std::vector<SqlParameter>& parameters)
{
    // Each column is compared under one case- and accent-blind Unicode
    // collation, whatever its own: a latin1 or binary-collated column finds
    // what a utf8mb4_general_ci one does. The collation goes on the pattern,
    // so the server converts a column's text only when its character set is
    // another; converting every value, as CONVERT does even to the set it
    // already has, cost a tenth of a search through 100,000 rows. Bytes have
    // no character set to convert from: they are read as UTF-8.
    QByteArrayList conditions;
    const QByteArray pattern = containsPattern(text);
    for (const ColumnInfo& column : columns) {
        const QByteArray name = quotedIdentifier(column.name);
        conditions << (column.isBinary() ? "CONVERT(" + name + " USING utf8mb4) COLLATE utf8mb4_unicode_ci LIKE ?"
                                         : name + " LIKE (? COLLATE utf8mb4_unicode_ci)") +
                          " ESCAPE '!'";
        parameters.push_back({CellValue::of(pattern), false});
    }
    return "(" + conditions.join(" OR ") + ")";
}

QByteArray SqlTable::firstWhere(const QByteArray& selected, const QByteArray& condition, const char* op,
                                const Record* from, bool backward, std::vector<SqlParameter>& parameters) const
{
    QByteArray sql = selectFrom(selected) + " WHERE " + condition;
    if (from)
        sql += " AND " + order_.comparison(op, *from, parameters);
    return sql + order_.orderBy(backward) + " LIMIT 1";
}

QByteArray SqlTable::selectByKeyOf(const QByteArray& keyQuery, const QByteArray& otherwise) const
{
    return selectFrom(readColumnList()) + " WHERE " + order_.keyColumnList() + " = COALESCE((" + keyQuery + "), (" +
           otherwise + "))";
}
