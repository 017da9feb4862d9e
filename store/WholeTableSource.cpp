/*
 * Answers a request for opening rows by having the reader fetch the whole table.
 */
#include "store/WholeTableSource.h"

WholeTableSource::WholeTableSource(DbConnection& connection, const QString& tableName,
                                   const std::vector<ColumnInfo>& columns, bool noticeChanges)
    : reader_(connection, tableName), columns_(columns), noticeChanges_(noticeChanges)
{
}

// The requested row count is ignored, and each call runs the query anew.
std::vector<Record> WholeTableSource::opening(int)
{
    return reader_.readRows(columns_, noticeChanges_);
}
