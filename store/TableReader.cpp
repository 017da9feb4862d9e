#include "store/TableReader.h"

#include "store/ColumnFromServer.h"
#include "store/ReadColumns.h"
#include "store/SqlText.h"
#include "store/StoreErrors.h"

#include <QByteArrayList>
#include <QStringList>

#include <mysql.h>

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

std::vector<ColumnInfo> TableReader::tableColumns(const QStringList& keyNames, const QStringList& largeObjectsRead)
{
    // The column kinds come from the table itself, as a read of every column
    // would report them; a zero-row result costs the server nothing.
    MysqlResultHandle result = connection_.selectAll("SELECT * FROM " + quotedIdentifier(tableName_) + " LIMIT 0");
    const unsigned columnCount = mysql_num_fields(result.get());
    const MYSQL_FIELD* fields = mysql_fetch_fields(result.get());
    std::vector<ColumnInfo> columns;
    columns.reserve(columnCount);
    for (unsigned i = 0; i < columnCount; ++i) {
        ColumnInfo column = columnFromServer(fields[i]);
        column.isPrimaryKey = keyNames.contains(column.name, Qt::CaseInsensitive);
        column.staysOnServer = column.isLargeObject() && !largeObjectsRead.contains(column.name, Qt::CaseInsensitive);
        columns.push_back(std::move(column));
    }
    return columns;
}

std::vector<ColumnInfo> TableReader::readColumns(const ColumnCheck& checkColumns, const QStringList& largeObjectsRead)
{
    // The key and the columns are looked up before any rows stream: while an
    // unbuffered result is open the connection can run nothing else.
    std::vector<ColumnInfo> columns = tableColumns(primaryKeyColumns(), largeObjectsRead);
    checkColumns(columns);
    return columns;
}

std::vector<Record> TableReader::readRows(const std::vector<ColumnInfo>& columns)
{
    const RecordShape shape(columns);
    MYSQL* mysql = connection_.handle();
    connection_.execute("SELECT " + readColumnList(columns) + " FROM " + quotedIdentifier(tableName_));
    MysqlResultHandle result(mysql_use_result(mysql));
    if (!result)
        throw StoreErrors::sqlError(mysql);

    std::vector<Record> rows;
    const std::vector<size_t>& readColumns = shape.readColumns();
    while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
        const unsigned long* lengths = mysql_fetch_lengths(result.get());
        Record record = shape.blank();
        for (size_t j = 0; j < readColumns.size(); ++j)
            if (row[j])
                record[readColumns[j]] = CellValue::of(QByteArray(row[j], qsizetype(lengths[j])));
        rows.push_back(std::move(record));
    }
    if (mysql_errno(mysql))
        throw StoreErrors::sqlError(mysql);
    return rows;
}
