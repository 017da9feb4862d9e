#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/MysqlHandles.h"
#include "store/PreparedStatement.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class DbConnection;
class SqlTable;

// A search through a large table that no index can answer (a text anywhere
// in the fields) is one scan of every row, and the server runs a statement
// on one thread only. Split into ranges of the key that connections of
// their own scan at once, the same search takes a fraction of the time.
//
// The ranges ("pieces") are read in the order the caller lists them, by
// whichever worker is free next; as soon as the pieces read so far, in
// that order, hold the rows wanted, the answer is known: no worker starts
// another piece, and the statements of those still reading one are ended
// (KILL QUERY, over the main connection) before the answer is given. A worker that cannot connect or whose statement
// fails makes the read give up, and the caller reads the way it always
// does, on its own connection. Connections that failed are made anew for
// the next read; a server that refused one is not asked again.
class ParallelScan {
public:
    // The workers connect to the server `main` is on, set up as it is.
    explicit ParallelScan(const DbConnection& main);
    ~ParallelScan();
    ParallelScan(const ParallelScan&) = delete;
    ParallelScan& operator=(const ParallelScan&) = delete;

    static constexpr int workerCount = 4;

    // Where the key of `table` splits into pieces for a scan of it: their
    // inner bounds, ascending; piece i holds the keys above bound i - 1 and
    // up to bound i, the first and last open at their ends. Empty when a
    // split does not pay: a table of fewer rows than a few milliseconds'
    // scan, as the server estimated when the connection opened, a key of
    // anything but one integer column, or workers that failed before. Asks
    // the server for the key's ends, for a large table only: one round trip,
    // once a minute at most.
    std::vector<qint64> boundsFor(const SqlTable& table);

    // "key > ? AND key <= ?" of piece `piece` of those `bounds` make, for
    // the table's one key column; empty for a piece open at both ends.
    static QByteArray pieceCondition(const SqlTable& table, const std::vector<qint64>& bounds, size_t piece,
                                     std::vector<SqlParameter>& parameters);
    // Whether piece `piece` can hold a key from `key` up (`above`), or from
    // `key` down: `key` itself counts on both sides.
    static bool pieceReaches(const std::vector<qint64>& bounds, size_t piece, qint64 key, bool above);

    // Reads one piece over a worker's connection.
    using Piece = std::function<std::vector<Record>(st_mysql* worker)>;
    // The rows of `pieces`, in the order listed, up to the end of the first
    // piece that brings their number to `wanted`; nothing when a worker
    // failed.
    std::optional<std::vector<Record>> read(std::vector<Piece> pieces, size_t wanted);

private:
    struct Run;
    static std::vector<qint64> splitKey(const SqlTable& table, const ColumnInfo& key, qint64 rows);
    void finishLastRun();
    // Ends the statements of these sessions (0: none), over the main connection.
    void stopReading(const std::vector<unsigned long>& sessions) const;
    static void work(const std::shared_ptr<Run>& run, size_t worker);

    const DbConnection& main_;
    std::vector<MysqlHandle> connections_;
    std::vector<std::thread> threads_;
    struct KnownBounds {
        QString table;
        std::chrono::steady_clock::time_point at;
        std::vector<qint64> bounds;
    };
    KnownBounds known_;
    bool dropConnections_ = false;
    bool failed_ = false;
};
