#include "store/ParallelScan.h"

#include "store/DbConnection.h"
#include "store/SqlTable.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {

// A scan of this many rows takes about 25 ms on a server of today: below
// it, the round trip for the key's ends and the workers' statements cost
// more than a split saves.
constexpr qint64 rowsPerPiece = 25000;
constexpr qint64 smallestSplitTable = 2 * rowsPerPiece;
// Pieces enough that a worker left reading one when the answer is known
// holds up the next read by one piece's scan at most.
constexpr qint64 mostPieces = 64;

bool isIntegerKind(ColumnKind kind)
{
    return kind == ColumnKind::SmallInt || kind == ColumnKind::Word || kind == ColumnKind::Integer ||
           kind == ColumnKind::LargeInt;
}

const ColumnInfo* onlyKeyColumn(const SqlTable& table)
{
    const ColumnInfo* key = nullptr;
    for (const ColumnInfo& column : table.columns()) {
        if (!column.isPrimaryKey)
            continue;
        if (key)
            return nullptr;
        key = &column;
    }
    return key;
}

}

struct ParallelScan::Run {
    const DbConnection* main = nullptr;
    std::vector<MysqlHandle>* connections = nullptr;
    std::vector<Piece> pieces;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<std::vector<Record>>> results;
    size_t nextPiece = 0;
    int connecting = 0;
    bool answered = false;
    bool failed = false;
    bool connectFailed = false;

    // The next piece for a worker to read; none once the answer is known.
    std::optional<size_t> takePiece()
    {
        const std::lock_guard lock(mutex);
        if (answered || failed || nextPiece >= pieces.size())
            return std::nullopt;
        return nextPiece++;
    }

    void tell(const std::function<void()>& change)
    {
        {
            const std::lock_guard lock(mutex);
            change();
        }
        changed.notify_all();
    }
};

ParallelScan::ParallelScan(const DbConnection& main) : main_(main), connections_(workerCount) {}

ParallelScan::~ParallelScan()
{
    finishLastRun();
}

void ParallelScan::finishLastRun()
{
    for (std::thread& thread : threads_)
        thread.join();
    threads_.clear();
    if (dropConnections_)
        for (MysqlHandle& connection : connections_)
            connection.reset();
    dropConnections_ = false;
}

std::vector<qint64> ParallelScan::boundsFor(const SqlTable& table)
{
    const ColumnInfo* key = onlyKeyColumn(table);
    const qint64 rows = main_.estimatedRows(table.tableName());
    if (failed_ || !key || !isIntegerKind(key->kind) || rows < smallestSplitTable)
        return {};
    const QByteArray name = quotedIdentifier(key->name);
    const std::vector<Record> ends = table.query({table.selectFrom("MIN(" + name + "), MAX(" + name + ")"), {}});
    if (ends.empty() || ends.front().size() < 2 || ends.front()[0].isNull || ends.front()[1].isNull)
        return {};
    bool lowOk = false;
    bool highOk = false;
    const qint64 low = ends.front()[0].bytes.toLongLong(&lowOk);
    const qint64 high = ends.front()[1].bytes.toLongLong(&highOk);
    if (!lowOk || !highOk || high <= low)
        return {};
    const qint64 pieces = std::clamp<qint64>((rows + rowsPerPiece - 1) / rowsPerPiece, workerCount, mostPieces);
    // Unsigned: the span of a signed key may pass what a signed 64 bits hold.
    const quint64 span = quint64(high) - quint64(low);
    const quint64 parts = quint64(pieces);
    std::vector<qint64> bounds;
    for (quint64 i = 1; i < parts; ++i) {
        const qint64 bound = qint64(quint64(low) + span / parts * i + span % parts * i / parts);
        if (bounds.empty() || bound > bounds.back())
            bounds.push_back(bound);
    }
    return bounds;
}

QByteArray ParallelScan::pieceCondition(const SqlTable& table, const std::vector<qint64>& bounds, size_t piece,
                                        std::vector<SqlParameter>& parameters)
{
    const QByteArray key = quotedIdentifier(onlyKeyColumn(table)->name);
    QByteArrayList conditions;
    if (piece > 0) {
        conditions << key + " > ?";
        parameters.push_back(SqlParameter::count(bounds[piece - 1]));
    }
    if (piece < bounds.size()) {
        conditions << key + " <= ?";
        parameters.push_back(SqlParameter::count(bounds[piece]));
    }
    return conditions.join(" AND ");
}

bool ParallelScan::pieceReaches(const std::vector<qint64>& bounds, size_t piece, qint64 key, bool above)
{
    // Piece `piece` holds the keys in (bounds[piece - 1], bounds[piece]].
    if (above)
        return piece >= bounds.size() || bounds[piece] >= key;
    return piece == 0 || bounds[piece - 1] < key;
}

std::optional<std::vector<Record>> ParallelScan::read(std::vector<Piece> pieces, size_t wanted)
{
    finishLastRun();
    if (failed_)
        return std::nullopt;
    auto run = std::make_shared<Run>();
    run->main = &main_;
    run->connections = &connections_;
    run->pieces = std::move(pieces);
    run->results.resize(run->pieces.size());
    const size_t workers = std::min<size_t>(workerCount, run->pieces.size());
    run->connecting = int(workers);
    for (size_t worker = 0; worker < workers; ++worker)
        threads_.emplace_back(&ParallelScan::work, run, worker);

    std::vector<Record> rows;
    std::unique_lock lock(run->mutex);
    for (size_t piece = 0; piece < run->results.size() && rows.size() < wanted; ++piece) {
        run->changed.wait(lock, [&] { return run->failed || run->results[piece]; });
        if (run->failed)
            break;
        std::vector<Record>& read = *run->results[piece];
        rows.insert(rows.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    }
    run->answered = true;
    // A worker still connecting would read the main connection's settings
    // while its owner goes on with it.
    run->changed.wait(lock, [&] { return run->connecting == 0; });
    if (run->failed) {
        // A connection may have gone (the server's idle time-out): new ones
        // next time. A server that refuses more of them is not asked again,
        // and keeps none.
        dropConnections_ = true;
        failed_ = run->connectFailed;
        lock.unlock();
        if (failed_)
            finishLastRun();
        return std::nullopt;
    }
    return rows;
}

void ParallelScan::work(const std::shared_ptr<Run>& run, size_t worker)
{
    MysqlHandle& connection = (*run->connections)[worker];
    bool connected = false;
    try {
        if (!connection)
            connection = run->main->connectSecond();
        connected = true;
        run->tell([&] { --run->connecting; });
        while (const std::optional<size_t> piece = run->takePiece()) {
            std::vector<Record> rows = run->pieces[*piece](connection.get());
            run->tell([&] { run->results[*piece] = std::move(rows); });
        }
    } catch (...) {
        // Whatever went wrong, the caller's own read says it properly.
        run->tell([&] {
            if (!connected) {
                --run->connecting;
                run->connectFailed = true;
            }
            run->failed = true;
        });
    }
}
