#pragma once

#include "store/DbConnection.h"
#include "store/TransferObserver.h"

#include <QtGlobal>

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>

// Transfers above this size run beside the window: on a worker thread, over a
// connection of their own, while the calling thread keeps handling events.
constexpr qint64 workerTransferBytes = 8 * 1024 * 1024;

// Which way a transfer's bytes travel: what its figure counts.
enum class TransferDirection { ToServer, FromServer };

// Where a worker transfer has got, for tests that act at a chosen moment.
// Executing: the statement is sent; Done: it has run (a store) or every byte
// is on disk (a download), short of the commit point.
enum class WorkerStep { Connected, Executing, Done, Committing, Ended };

// One long statement (a store, or the read of a value) run on a worker thread
// over a second connection to the main connection's server. Meanwhile the
// calling thread keeps handling its events and tells the observer, on that
// thread, how far it has got. cancel() shuts the worker's socket, so the
// thread returns at once whatever it is waiting for. What the job changes
// becomes final only at its commit point: a store runs in a transaction
// committed there, a download replaces its target there; a cancel that comes
// before it leaves nothing, one that comes after it is too late.
class WorkerTransfer {
public:
    using Job = std::function<void(st_mysql* worker, WorkerTransfer& transfer)>;

    WorkerTransfer(const DbConnection& main, TransferDirection direction, qint64 totalBytes,
                   TransferObserver* observer);
    WorkerTransfer(const WorkerTransfer&) = delete;
    WorkerTransfer& operator=(const WorkerTransfer&) = delete;

    // Returns once the worker thread has ended and its connection is closed.
    // Raises the job's error, or UserCancelled when cancel() stopped it.
    void run(const Job& job);
    // From any thread; ignored once the commit point is passed.
    void cancel();

    // For the job, on the worker thread.
    // The bytes it has handed on so far, when it counts them itself.
    void counted(qint64 bytes) { counted_.store(bytes, std::memory_order_relaxed); }
    void reached(WorkerStep step);
    // Raises UserCancelled when cancelled; afterwards cancel() is ignored. A
    // store passes it after the job, before its commit; a download's job
    // passes it itself, before it replaces its target.
    void passCommitPoint();

    // How far it has got, in bytes of the total; from any thread.
    qint64 progress() const;

    // For tests: called on the worker thread at each step; may be replaced
    // while workers run.
    using StepListener = std::function<void(WorkerStep, WorkerTransfer&)>;
    static void setStepListener(StepListener listener);

private:
    bool inTransaction() const { return direction_ == TransferDirection::ToServer; }
    void work(const Job& job) noexcept;
    void attach(st_mysql* worker);
    void detach() noexcept;
    std::optional<qint64> socketBytes() const;

    const DbConnection& main_;
    TransferDirection direction_;
    qint64 total_;
    TransferObserver* observer_;

    mutable std::mutex mutex_;
    int socket_ = -1;
    quint64 socketBase_ = 0;
    bool cancelled_ = false;
    bool committing_ = false;
    std::atomic<qint64> counted_{0};
    std::exception_ptr failure_;
};
