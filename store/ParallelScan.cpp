#include "store/ParallelScan.h"

#include "store/DbConnection.h"
#include "store/SqlTable.h"

#include <mysql.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// A scan of this many rows takes about 25 ms on a server of today: below
// it, the round trip for the key's ends and the workers' statements cost
// more than a split saves.
constexpr qint64 rowsPerPiece = 25000;
constexpr qint64 smallestSplitTable = 2 * rowsPerPiece;
// Each piece costs a worker a statement (a round trip); more pieces than
// workers even out a key with gaps, where ranges of one length hold rows
// unevenly.
constexpr qint64 mostPieces = 2 * ParallelScan::workerCount;
// The key's ends are asked for again after this long. Rows added or removed
// meanwhile only make the pieces less even: the first and the last are
// open at their ends, so every key lies in one of them whatever the bounds.
constexpr std::chrono::seconds boundsKept{60};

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
    // The server's id of each worker's session while it reads a piece; 0 otherwise.
    std::vector<unsigned long> reading;
    bool answered = false;
    bool failed = false;
    bool connectFailed = false;

    // The next piece for `worker` to read; none once the answer is known.
    std::optional<size_t> takePiece(size_t worker, st_mysql* connection)
    {
        const std::lock_guard lock(mutex);
        reading[worker] = 0;
        if (answered || failed || nextPiece >= pieces.size())
            return std::nullopt;
        reading[worker] = mysql_thread_id(connection);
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
    const auto now = std::chrono::steady_clock::now();
    if (known_.table == table.tableName() && now - known_.at < boundsKept)
        return known_.bounds;
    known_ = {table.tableName(), now, splitKey(table, *key, rows)};
    return known_.bounds;
}

std::vector<qint64> ParallelScan::splitKey(const SqlTable& table, const ColumnInfo& key, qint64 rows)
{
    const QByteArray name = quotedIdentifier(key.name);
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
    run->reading.assign(workers, 0);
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
    // What fails from here on is a piece ended unread.
    const bool failed = run->failed;
    run->answered = true;
    // A KILL that reaches a session before its statement has started there
    // finds it idle and is lost: it goes again until every worker has stopped.
    const auto stillReading = [&] {
        return std::any_of(run->reading.begin(), run->reading.end(), [](unsigned long id) { return id != 0; });
    };
    while (stillReading()) {
        stopReading(run->reading);
        run->changed.wait_for(lock, std::chrono::milliseconds(2), [&] { return !stillReading(); });
    }
    // A worker still connecting would read the main connection's settings
    // while its owner goes on with it.
    run->changed.wait(lock, [&] { return run->connecting == 0; });
    // A connection may have gone (the server's idle time-out): new ones next
    // time. A server that refuses more of them is not asked again, and keeps
    // none.
    dropConnections_ = failed || run->connectFailed;
    failed_ = run->connectFailed;
    lock.unlock();
    if (failed_)
        finishLastRun();
    if (failed)
        return std::nullopt;
    return rows;
}

void ParallelScan::stopReading(const std::vector<unsigned long>& sessions) const
{
    // What is left of a piece would keep the server busy and hold up the next
    // read. A KILL QUERY that comes between statements finds the session idle
    // and does nothing; the server forgets it by the next statement. A piece
    // it ends fails, unseen: its rows are not wanted. No answer matters here,
    // so the first that fails ends the rest.
    QByteArrayList kills;
    for (const unsigned long session : sessions)
        if (session != 0)
            kills << "KILL QUERY " + QByteArray::number(qulonglong(session));
    if (kills.isEmpty())
        return;
    st_mysql* mysql = main_.handle();
    const QByteArray sql = kills.join(';');
    if (mysql_real_query(mysql, sql.constData(), sql.size()) != 0)
        return;
    while (mysql_next_result(mysql) == 0)
        ;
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
        while (const std::optional<size_t> piece = run->takePiece(worker, connection.get())) {
            std::vector<Record> rows = run->pieces[*piece](connection.get());
            run->tell([&] {
                run->results[*piece] = std::move(rows);
                run->reading[worker] = 0;
            });
        }
    } catch (...) {
        // Whatever went wrong, the caller's own read says it properly.
        run->tell([&] {
            if (!connected) {
                --run->connecting;
                run->connectFailed = true;
            }
            run->reading[worker] = 0;
            run->failed = true;
        });
    }
}
