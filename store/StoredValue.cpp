/*
 * Reads one column of one row, whole, as a size, or as a stream. The first two query the caller's
 * connection, the download streams over a worker's connection into a sink, and StoredValueReader
 * repeats one prepared statement inside a snapshot transaction, a piece at a time. A missing row
 * raises an error, except in StoredValueReader::read, which returns -1.
 */
#include "store/StoredValue.h"

#include "store/PreparedStatement.h"
#include "store/StoreErrors.h"
#include "store/WorkerTransfer.h"

#include <mysql.h>

namespace {

// Pieces small beside any value that goes to a worker.
constexpr qsizetype downloadPiece = 1024 * 1024;

Record firstRow(const SqlTable& table, const SqlStatement& statement)
{
    std::vector<Record> rows = table.query(statement);
    if (rows.empty())
        throw StoreErrors::rowToDownloadGone();
    return std::move(rows.front());
}

}

CellValue readStoredValue(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns,
                          const Record& original, int column)
{
    // Read into a buffer of the value's real length.
    const SqlTable table(connection, tableName, columns);
    Record row = firstRow(table, table.valueOfRow(column, original));
    return std::move(row.front());
}

qint64 readStoredSize(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns,
                      const Record& original, int column)
{
    const SqlTable table(connection, tableName, columns);
    const Record row = firstRow(table, table.sizeOfRow(column, original));
    // NULL and an empty value both come out as 0.
    return row.front().isNull ? 0 : row.front().bytes.toLongLong();
}

qint64 downloadStoredValue(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns,
                           const Record& original, int column, qint64 size, ValueSink& sink,
                           TransferObserver* observer)
{
    const SqlStatement select = SqlTable(connection, tableName, columns).valueOfRow(column, original);
    connection.ensureAlive();
    qint64 received = 0;
    WorkerTransfer transfer(connection, TransferDirection::FromServer, size, observer);
    transfer.run([&](st_mysql* worker, WorkerTransfer& self) {
        PreparedStatement statement(worker, select.text);
        statement.execute(select.values);
        self.reached(WorkerStep::Executing);
        const auto take = [&](const char* bytes, qsizetype length) {
            sink.append(bytes, length);
            received += length;
            self.counted(received);
        };
        if (!statement.streamFirstValue(downloadPiece, take))
            throw StoreErrors::rowToDownloadGone();
        // For a value without bytes the sink is neither flushed nor committed, and Done is not
        // reported.
        if (received == 0)
            return;
        sink.flush();
        self.reached(WorkerStep::Done);
        // Anything thrown up to here leaves the sink uncommitted.
        self.passCommitPoint();
        sink.commit();
    });
    return received;
}

// SET TRANSACTION without SESSION holds only for the next transaction, so the two statements must
// run in this order.
StoredValueReader::StoredValueReader(st_mysql* worker, const QString& tableName, const std::vector<ColumnInfo>& columns,
                                     int column, qint64 pieceBytes)
    : worker_(worker), pieceBytes_(pieceBytes), table_(worker, tableName, columns)
{
    // The snapshot is only kept at this level; the server's default may be another.
    for (const char* sql : {"SET TRANSACTION ISOLATION LEVEL REPEATABLE READ",
                            "START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY"})
        if (mysql_query(worker, sql))
            throw StoreErrors::sqlError(worker);
    statement_ = std::make_unique<PreparedStatement>(worker, table_.pieceOfValueByKey(column, pieceBytes));
}

StoredValueReader::~StoredValueReader()
{
    // Closed over the worker's connection, which must therefore outlive the reader.
    statement_.reset();
    // Nothing was written: ending it cannot lose anything, and a connection
    // already lost ends it by itself.
    mysql_query(worker_, "COMMIT");
}

qint64 StoredValueReader::read(const Record& key, const std::function<void(const char*, qsizetype)>& take)
{
    qint64 received = 0;
    // A piece shorter than pieceBytes_ ends the value. With 16 MiB pieces, 40 MiB is read from
    // positions 1, 16777217 and 33554433, the last giving 8 MiB; exactly 32 MiB takes a third,
    // empty piece. pieceBytes_ must be above 0, or an empty piece would count as full and the loop
    // would not end.
    for (qint64 piece = pieceBytes_; piece == pieceBytes_;) {
        std::vector<SqlParameter> parameters{{CellValue::of(QByteArray::number(received + 1)), false}};
        // Called only for the key values it appends after the position, the order the prepared
        // text expects.
        table_.keyOrder().comparison("=", key, parameters);
        statement_->execute(parameters);
        piece = 0;
        const auto counted = [&](const char* bytes, qsizetype length) {
            piece += length;
            take(bytes, length);
        };
        if (!statement_->streamFirstValue(downloadPiece, counted))
            return -1;
        received += piece;
    }
    return received;
}
