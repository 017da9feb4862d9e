/*
 * Builds the condition that picks out one row for a statement, with placeholders in the text and
 * their values in a separate list.
 */
#include "store/RowMatch.h"

#include "store/SqlText.h"

#include <QByteArrayList>

bool hasPrimaryKey(const std::vector<ColumnInfo>& columns)
{
    for (const ColumnInfo& column : columns)
        if (column.isPrimaryKey)
            return true;
    return false;
}

QByteArray rowMatch(const std::vector<ColumnInfo>& columns, const Record& original,
                    std::vector<SqlParameter>& parameters)
{
    const bool byKey = hasPrimaryKey(columns);
    QByteArrayList conditions;
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnInfo& column = columns[i];
        if (byKey ? !column.isPrimaryKey : column.isLargeObject())
            continue;
        // A plain = is never true for NULL, so a row holding one would not be found without <=>.
        conditions << quotedIdentifier(column.name) + (byKey ? " = ?" : " <=> ?");
        // Appended in placeholder order, after values the caller has already bound.
        parameters.push_back({original[i], column.isBinary()});
    }
    return " WHERE " + conditions.join(" AND ") + (byKey ? "" : " LIMIT 1");
}
