#include "store/TableDescription.h"

#include "store/ColumnFromServer.h"
#include "store/SqlTable.h"

#include <QStringList>

namespace {

QStringList primaryKeyColumns(MYSQL_RES* result)
{
    const unsigned columnCount = mysql_num_fields(result);
    const MYSQL_FIELD* fields = mysql_fetch_fields(result);
    unsigned nameColumn = columnCount;
    for (unsigned i = 0; i < columnCount; ++i)
        if (qstrcmp(fields[i].name, "Column_name") == 0)
            nameColumn = i;
    QStringList names;
    while (MYSQL_ROW row = mysql_fetch_row(result))
        if (nameColumn < columnCount && row[nameColumn])
            names << QString::fromUtf8(row[nameColumn]);
    return names;
}

}

QByteArrayList TableDescription::statements(const QString& tableName)
{
    const QByteArray table = quotedIdentifier(tableName);
    // Only the real primary key: a unique key the server would promote to one
    // may hold NULLs and cannot find a row for sure. The column kinds come
    // from the table itself, as a read of every column would report them; a
    // zero-row result costs the server nothing.
    return {"SHOW KEYS FROM " + table + " WHERE Key_name = 'PRIMARY'", "SELECT * FROM " + table + " LIMIT 0"};
}

TableDescription TableDescription::fromResults(const QString& tableName, MYSQL_RES* primaryKey, MYSQL_RES* columns)
{
    const QStringList keyNames = primaryKeyColumns(primaryKey);
    TableDescription description{tableName, {}};
    const unsigned columnCount = mysql_num_fields(columns);
    const MYSQL_FIELD* fields = mysql_fetch_fields(columns);
    description.columns.reserve(columnCount);
    for (unsigned i = 0; i < columnCount; ++i) {
        ColumnInfo column = columnFromServer(fields[i]);
        column.isPrimaryKey = keyNames.contains(column.name, Qt::CaseInsensitive);
        description.columns.push_back(std::move(column));
    }
    return description;
}
