#pragma once

#include "store/DbConnection.h"
#include "store/TransferObserver.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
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
//
// A batch (several files stored or written, the rows of a list) is one job
// over one connection whose items are made final one by one, each at its
// own commit point (commitItem()): a cancel stops the job at the item under
// way, which is left as if never begun, and every item made final before it
// stays. A batch that stores runs each item in a transaction of its own.
class WorkerTransfer {
public:
    using Job = std::function<void(st_mysql* worker, WorkerTransfer& transfer)>;

    WorkerTransfer(const DbConnection& main, TransferDirection direction, qint64 totalBytes,
                   TransferObserver* observer);
    // A batch of `itemCount` items (0: the job says how many with
    // setItemCount()); `totalBytes` 0 when not known.
    WorkerTransfer(const DbConnection& main, TransferDirection direction, qint64 totalBytes,
                   TransferObserver* observer, int itemCount);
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
    // For a batch's job, on the worker thread.
    void setItemCount(int count);
    // The job starts item `index` (from 0), shown as `name`.
    void atItem(int index, const QString& name);
    // Makes the item just done final with `commit` (its COMMIT, its file put
    // in place), past its own commit point. Raises UserCancelled when
    // cancelled before it; a cancel that comes while `commit` runs waits for
    // it and then stops the job (UserCancelled, the item final).
    void commitItem(const std::function<void()>& commit);
    // Raises UserCancelled when cancelled; for a job between items.
    void checkCancelled();
    // Runs `call` on the thread that called run() (a question to the user)
    // and waits for it; its error is raised here.
    void onCallerThread(const std::function<void()>& call);

    // How far it has got, in bytes of the total; from any thread.
    qint64 progress() const;

    // For tests: called on the worker thread at each step; may be replaced
    // while workers run.
    using StepListener = std::function<void(WorkerStep, WorkerTransfer&)>;
    static void setStepListener(StepListener listener);

private:
    bool inTransaction() const { return direction_ == TransferDirection::ToServer; }
    void work(const Job& job) noexcept;
    void tick();
    void serveCallerCall();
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

    // A batch's items.
    bool batch_ = false;
    bool cancelAfterItem_ = false;
    int itemCount_ = 0;
    int itemsDone_ = 0;
    QString currentItem_;

    // A call the job waits for on the caller's thread.
    std::condition_variable callerCallDone_;
    const std::function<void()>* callerCall_ = nullptr;
    bool callerCallServed_ = false;
    bool servingCallerCall_ = false;
    std::exception_ptr callerCallError_;
};
