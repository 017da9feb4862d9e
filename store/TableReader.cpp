#include "store/TableReader.h"

#include "store/SqlText.h"
#include "store/StoreErrors.h"

#include <QStringList>

TableReader::TableReader(DbConnection& connection, QString tableName)
    : connection_(connection), tableName_(std::move(tableName))
{
}

QStringList TableReader::primaryKeyColumns()
{
    // Only the real primary key: a unique key the server would promote to one
    // may hold NULLs and cannot find a row for sure.
    MysqlResultHandle result =
        connection_.selectAll("SHOW KEYS FROM " + quotedIdentifier(tableName_) + " WHERE Key_name = 'PRIMARY'");
    const unsigned columnCount = mysql_num_fields(result.get());
    const MYSQL_FIELD* fields = mysql_fetch_fields(result.get());
    unsigned nameColumn = columnCount;
    for (unsigned i = 0; i < columnCount; ++i)
        if (qstrcmp(fields[i].name, "Column_name") == 0)
            nameColumn = i;
    QStringList names;
    while (MYSQL_ROW row = mysql_fetch_row(result.get()))
        if (nameColumn < columnCount && row[nameColumn])
            names << QString::fromUtf8(row[nameColumn]);
    return names;
}

std::vector<ColumnInfo> TableReader::columnsOf(MYSQL_RES* result, const QStringList& keyNames)
{
    const unsigned columnCount = mysql_num_fields(result);
    const MYSQL_FIELD* fields = mysql_fetch_fields(result);
    std::vector<ColumnInfo> columns;
    columns.reserve(columnCount);
    for (unsigned i = 0; i < columnCount; ++i) {
        ColumnInfo column = ColumnInfo::fromMysqlField(fields[i]);
        column.isPrimaryKey = keyNames.contains(column.name, Qt::CaseInsensitive);
        columns.push_back(std::move(column));
    }
    return columns;
}

TableContents TableReader::readAll(const ColumnCheck& checkColumns)
{
    TableContents contents;
    // The key is looked up before the rows start to stream: while an
    // unbuffered result is open the connection can run nothing else.
    const QStringList keyNames = primaryKeyColumns();

    MYSQL* mysql = connection_.handle();
    connection_.execute("SELECT * FROM " + quotedIdentifier(tableName_));
    MysqlResultHandle result(mysql_use_result(mysql));
    if (!result)
        throw StoreErrors::sqlError(mysql);

    contents.columns = columnsOf(result.get(), keyNames);
    checkColumns(contents.columns);

    const unsigned columnCount = unsigned(contents.columns.size());
    while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
        const unsigned long* lengths = mysql_fetch_lengths(result.get());
        Record record(columnCount);
        for (unsigned i = 0; i < columnCount; ++i)
            if (row[i])
                record[i] = CellValue::of(QByteArray(row[i], qsizetype(lengths[i])));
        contents.rows.push_back(std::move(record));
    }
    if (mysql_errno(mysql))
        throw StoreErrors::sqlError(mysql);
    return contents;
}
