#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/DbConnection.h"
#include "store/SqlTable.h"

#include <functional>
#include <memory>
#include <vector>

class PreparedStatement;

// Lookups of what one column of row `original` holds on the server now, the
// row found the way an update finds it. Both raise when the row is no longer
// on the server.

// The value itself; only that value is read and held.
CellValue readStoredValue(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns,
                          const Record& original, int column);

// Its size in bytes (0 for NULL), without sending the value.
qint64 readStoredSize(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns,
                      const Record& original, int column);

// Where a value read in pieces goes; called on the worker thread.
class ValueSink {
public:
    virtual ~ValueSink() = default;
    virtual void append(const char* bytes, qsizetype size) = 0;
    // Every byte is in: make them last, short of putting them in place.
    virtual void flush() = 0;
    // Past the commit point: put them in place.
    virtual void commit() = 0;
};

// The value itself, of about `size` bytes, read on a worker with a connection
// of its own and handed to `sink` as it arrives; the observer sees it go and
// may cancel it (UserCancelled, the sink not committed). Returns the bytes
// read; the sink is committed only when there were some.
qint64 downloadStoredValue(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns,
                           const Record& original, int column, qint64 size, ValueSink& sink,
                           TransferObserver* observer);

// On a worker's connection, one value of many rows found by primary key, each
// handed on in pieces as it arrives and never held whole: the files of a
// batch. One prepared statement serves every row.
//
// The connection's network buffer holds a whole row, so a value is read
// `pieceBytes` at a time, a statement each: however large the files, the
// batch holds one piece. The reader keeps one consistent snapshot from its
// making to its end, so the pieces of a value are of one version of it: the
// batch reads the catalogue as it stood when the batch began.
class StoredValueReader {
public:
    // Each piece makes the server read the whole value again: few pieces,
    // each well inside the memory a batch may take.
    static constexpr qint64 defaultPieceBytes = 16 * 1024 * 1024;

    // `columns` of the table, its key among them; they must outlive the reader.
    StoredValueReader(st_mysql* worker, const QString& tableName, const std::vector<ColumnInfo>& columns, int column,
                      qint64 pieceBytes = defaultPieceBytes);
    // Ends the snapshot.
    ~StoredValueReader();
    StoredValueReader(const StoredValueReader&) = delete;
    StoredValueReader& operator=(const StoredValueReader&) = delete;

    // The value of the row with primary key `key` (values as KeyOrder gives
    // them) handed to `take`; returns its bytes (0 for none), or -1 when
    // there is no such row.
    qint64 read(const Record& key, const std::function<void(const char*, qsizetype)>& take);

private:
    st_mysql* worker_;
    qint64 pieceBytes_;
    SqlTable table_;
    std::unique_ptr<PreparedStatement> statement_;
};
