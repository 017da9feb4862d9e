#include "store/ChangeGuard.h"

#include "store/SqlText.h"

#include <QByteArrayList>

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
    return isText(column) ? "CAST(CONVERT(" + name + " USING utf8mb4) AS BINARY)" : name;
}

}

std::vector<size_t> changedColumns(const Record& original, const Record& values)
{
    std::vector<size_t> changed;
    for (size_t i = 0; i < values.size(); ++i)
        if (!(values[i] == original[i]))
            changed.push_back(i);
    return changed;
}

std::vector<size_t> comparableColumns(const std::vector<ColumnInfo>& columns, const Record& original,
                                      const std::vector<size_t>& changed)
{
    std::vector<size_t> comparable;
    for (size_t i : changed)
        if (!original[i].onServer && !columns[i].staysOnServer)
            comparable.push_back(i);
    return comparable;
}

QByteArray holdsOneOf(const ColumnInfo& column, const std::vector<CellValue>& accepted,
                      std::vector<SqlParameter>& parameters)
{
    const QByteArray form = comparedForm(column);
    QByteArrayList tests;
    for (const CellValue& value : accepted) {
        tests << form + " <=> ?";
        parameters.push_back({value, column.isBinary() || isText(column)});
    }
    return "(" + tests.join(" OR ") + ")";
}
