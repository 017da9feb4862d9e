#include "store/WorkerTransfer.h"

#include "common/UserCancelled.h"
#include "store/PreparedStatement.h"
#include "store/StoreErrors.h"

#include <QEventLoop>
#include <QTimer>

#include <mysql.h>

#include <linux/tcp.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

// The box's figure is sampled this often. A store's acknowledged bytes come
// in bursts on a slow link, so a sample may find nothing new; at this rate
// the figure still moves at least ten times a second when one does.
constexpr int progressTickMs = 30;
// Well above the packet the client library allocates for each streamed chunk
// (the chunk and a few bytes), well below a network buffer that holds a file.
constexpr int largeBufferBytes = int(4 * PreparedStatement::longDataChunk);

// Set by a test's thread and called on the workers': the listener is
// swapped under a lock and called through a reference of its own, so one
// being replaced stays whole until the worker calling it is done with it.
struct SharedStepListener {
    std::mutex mutex;
    std::shared_ptr<const WorkerTransfer::StepListener> listener;
};

SharedStepListener& stepListener()
{
    static SharedStepListener shared;
    return shared;
}

void mapLargeBuffersOnTheirOwn()
{
    // The worker's network buffer grows to the size of the value. By default
    // the C library, once it has given back one such buffer, serves the next
    // from a worker thread's own heap, whose top it never returns to the
    // system: the size of the largest file would stay held until the program
    // ends. A fixed threshold keeps every large buffer mapped on its own and
    // returned as soon as it is freed. Fixing it also fixes the size of free
    // heap top given back at once, so that one is raised with it: the client
    // library allocates, fills and frees a packet for every streamed chunk,
    // and with a top given back after each (or a packet mapped on its own)
    // every chunk of a store would fault its pages in afresh, doubling the
    // store's page faults and its CPU time.
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, largeBufferBytes);
        mallopt(M_TRIM_THRESHOLD, largeBufferBytes);
    });
}

}

WorkerTransfer::WorkerTransfer(const DbConnection& main, TransferDirection direction, qint64 totalBytes,
                               TransferObserver* observer)
    : main_(main), direction_(direction), total_(totalBytes), observer_(observer)
{
}

WorkerTransfer::WorkerTransfer(const DbConnection& main, TransferDirection direction, qint64 totalBytes,
                               TransferObserver* observer, int itemCount)
    : main_(main), direction_(direction), total_(totalBytes), observer_(observer), batch_(true),
      itemCount_(itemCount)
{
}

void WorkerTransfer::setStepListener(StepListener listener)
{
    auto replacement = listener ? std::make_shared<const StepListener>(std::move(listener)) : nullptr;
    SharedStepListener& shared = stepListener();
    const std::lock_guard lock(shared.mutex);
    shared.listener = std::move(replacement);
}

void WorkerTransfer::reached(WorkerStep step)
{
    SharedStepListener& shared = stepListener();
    std::shared_ptr<const StepListener> listener;
    {
        const std::lock_guard lock(shared.mutex);
        listener = shared.listener;
    }
    if (listener)
        (*listener)(step, *this);
}

void WorkerTransfer::run(const Job& job)
{
    mapLargeBuffersOnTheirOwn();
    if (observer_) {
        observer_->started(total_);
        observer_->cancellable([this] { cancel(); });
    }
    QEventLoop loop;
    QTimer ticks;
    ticks.setInterval(progressTickMs);
    QObject::connect(&ticks, &QTimer::timeout, [this] { tick(); });
    ticks.start();
    std::thread worker([this, &job, &loop] {
        work(job);
        // By name: the call is then made and handed over inside Qt alone,
        // whose futex locks ThreadSanitizer cannot see; a functor would be
        // built here and read there, which it reports as a race.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (observer_) {
        if (!failure_)
            observer_->advanced(total_ > 0 ? total_ : progress());
        observer_->finished();
    }
    if (failure_)
        std::rethrow_exception(failure_);
}

void WorkerTransfer::work(const Job& job) noexcept
{
    try {
        MysqlHandle worker = main_.connectSecond();
        attach(worker.get());
        try {
            if (inTransaction() && mysql_autocommit(worker.get(), 0))
                throw StoreErrors::sqlError(worker.get());
            reached(WorkerStep::Connected);
            job(worker.get(), *this);
            if (inTransaction() && !batch_) {
                reached(WorkerStep::Done);
                passCommitPoint();
                if (mysql_commit(worker.get()))
                    throw StoreErrors::sqlError(worker.get());
            }
        } catch (...) {
            detach();
            throw;
        }
        detach();
    } catch (...) {
        // What a shut socket makes of the statement is the cancel itself.
        const std::lock_guard lock(mutex_);
        failure_ = cancelled_ && !committing_ ? std::make_exception_ptr(UserCancelled()) : std::current_exception();
    }
    reached(WorkerStep::Ended);
}

void WorkerTransfer::attach(MYSQL* worker)
{
    const std::lock_guard lock(mutex_);
    if (cancelled_)
        throw UserCancelled();
    socket_ = int(mysql_get_socket(worker));
    socketBase_ = 0;
    socketBase_ = quint64(socketBytes().value_or(0));
}

void WorkerTransfer::detach() noexcept
{
    // The connection closes after this: the socket number may be reused.
    const std::lock_guard lock(mutex_);
    socket_ = -1;
}

void WorkerTransfer::passCommitPoint()
{
    {
        const std::lock_guard lock(mutex_);
        if (cancelled_)
            throw UserCancelled();
        committing_ = true;
    }
    reached(WorkerStep::Committing);
}

void WorkerTransfer::cancel()
{
    const std::lock_guard lock(mutex_);
    if (committing_ && batch_)
        cancelAfterItem_ = true;
    if (committing_ || cancelled_)
        return;
    cancelled_ = true;
    // Shut, not closed: the worker still owns the socket and closes it. A
    // store's transaction is never committed, so the server rolls it back
    // when it finds the connection gone.
    if (socket_ >= 0)
        ::shutdown(socket_, SHUT_RDWR);
}

std::optional<qint64> WorkerTransfer::socketBytes() const
{
    // What the kernel has taken in or seen acknowledged: it moves while the
    // client library is inside one long read or write.
    tcp_info info{};
    socklen_t length = sizeof info;
    if (socket_ < 0 || getsockopt(socket_, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return std::nullopt;
    const quint64 bytes = direction_ == TransferDirection::ToServer ? info.tcpi_bytes_acked : info.tcpi_bytes_received;
    return qint64(bytes - std::min(bytes, socketBase_));
}

qint64 WorkerTransfer::progress() const
{
    const std::lock_guard lock(mutex_);
    const std::optional<qint64> onSocket = socketBytes();
    const qint64 counted = counted_.load(std::memory_order_relaxed);
    // A store counts what the server's end has acknowledged: the statement's
    // own count includes what still waits in the kernel's send buffer, which
    // on a slow link is megabytes, so its figure would move in jumps and reach
    // the total seconds early. It stands in only where the socket says
    // nothing (a local socket file).
    qint64 done = 0;
    if (direction_ == TransferDirection::ToServer && onSocket)
        done = *onSocket;
    else
        done = std::max(counted, onSocket.value_or(0));
    return total_ > 0 ? std::min(done, total_) : done;
}

void WorkerTransfer::tick()
{
    serveCallerCall();
    if (!observer_)
        return;
    observer_->advanced(progress());
    if (!batch_)
        return;
    int done = 0;
    int count = 0;
    QString current;
    {
        const std::lock_guard lock(mutex_);
        done = itemsDone_;
        count = itemCount_;
        current = currentItem_;
    }
    observer_->itemsAdvanced(done, count, current);
}

// ---- a batch's items ------------------------------------------------------

void WorkerTransfer::setItemCount(int count)
{
    const std::lock_guard lock(mutex_);
    itemCount_ = count;
}

void WorkerTransfer::atItem(int index, const QString& name)
{
    const std::lock_guard lock(mutex_);
    itemsDone_ = index;
    currentItem_ = name;
}

void WorkerTransfer::checkCancelled()
{
    const std::lock_guard lock(mutex_);
    if (cancelled_)
        throw UserCancelled();
}

void WorkerTransfer::commitItem(const std::function<void()>& commit)
{
    reached(WorkerStep::Done);
    passCommitPoint();
    commit();
    const std::lock_guard lock(mutex_);
    committing_ = false;
    ++itemsDone_;
    if (!cancelAfterItem_)
        return;
    // Asked while the item was made final: the job stops after it.
    cancelled_ = true;
    if (socket_ >= 0)
        ::shutdown(socket_, SHUT_RDWR);
    throw UserCancelled();
}

// ---- calls on the caller's thread -----------------------------------------

void WorkerTransfer::onCallerThread(const std::function<void()>& call)
{
    std::unique_lock lock(mutex_);
    callerCall_ = &call;
    callerCallServed_ = false;
    callerCallError_ = nullptr;
    callerCallDone_.wait(lock, [this] { return callerCallServed_; });
    callerCall_ = nullptr;
    if (callerCallError_)
        std::rethrow_exception(std::exchange(callerCallError_, nullptr));
}

void WorkerTransfer::serveCallerCall()
{
    // Sampled with the figure: a question waits a tick at most. A call that
    // runs an event loop of its own (a modal box) meets the ticks again.
    const std::function<void()>* call = nullptr;
    {
        const std::lock_guard lock(mutex_);
        if (!callerCall_ || callerCallServed_ || servingCallerCall_)
            return;
        call = callerCall_;
        servingCallerCall_ = true;
    }
    std::exception_ptr error;
    try {
        (*call)();
    } catch (...) {
        error = std::current_exception();
    }
    {
        const std::lock_guard lock(mutex_);
        servingCallerCall_ = false;
        callerCallServed_ = true;
        callerCallError_ = error;
    }
    callerCallDone_.notify_all();
}
