#include "store/TableReader.h"

#include "store/ColumnFromServer.h"
#include "store/RecordShape.h"
#include "store/SqlTable.h"
#include "store/StoreErrors.h"

#include <QStringList>

#include <mysqld_error.h>

TableReader::TableReader(DbConnection& connection, QString tableName)
    : connection_(connection), tableName_(std::move(tableName))
{
}

std::vector<ColumnInfo> TableReader::readColumns(const ColumnCheck& checkColumns, const QStringList& largeObjectsRead)
{
    // The key and the columns are looked up before any rows stream: while an
    // unbuffered result is open the connection can run nothing else. A new
    // session has read them already.
    std::vector<ColumnInfo> columns = connection_.describe(tableName_).columns;
    for (ColumnInfo& column : columns)
        column.staysOnServer = column.isLargeObject() && !largeObjectsRead.contains(column.name, Qt::CaseInsensitive);
    checkColumns(columns);
    return columns;
}

std::vector<Record> TableReader::readRows(const std::vector<ColumnInfo>& columns, bool noticeChanges)
{
    const RecordShape shape(columns);
    connection_.ensureAlive();
    MYSQL* mysql = connection_.handle();
    try {
        // Streamed as it comes, by the text protocol: the whole table is never
        // held twice.
        connection_.execute(SqlTable(connection_, tableName_, columns).selectEveryRow());
    } catch (const DossavaError& error) {
        if (noticeChanges && error.serverErrorNumber() == ER_BAD_FIELD_ERROR)
            throw TableChanged(error);
        throw;
    }
    MysqlResultHandle result(mysql_use_result(mysql));
    if (!result)
        throw StoreErrors::sqlError(mysql);

    const std::vector<size_t>& readColumns = shape.readColumns();
    const MYSQL_FIELD* fields = mysql_fetch_fields(result.get());
    for (size_t j = 0; noticeChanges && j < readColumns.size(); ++j)
        if (!showsColumn(fields[j], columns[readColumns[j]], ColumnFacts::All, false))
            throw TableChanged(StoreErrors::tableChanged(tableName_));
    std::vector<Record> rows;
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
