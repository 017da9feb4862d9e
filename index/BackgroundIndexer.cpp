#include "index/BackgroundIndexer.h"

#include "common/DossavaError.h"
#include "index/ContentIndexer.h"
#include "store/DbConnection.h"

#include <QMetaObject>
#include <QPointer>
#include <QSysInfo>
#include <QUuid>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <pthread.h>
#include <sched.h>

namespace {

// After each entry the thread rests as long as the entry took: the window
// and the server get at least half of the time the indexer would take.
constexpr std::chrono::milliseconds shortestRest{20};
// How long closing the window waits for the thread to end.
constexpr std::chrono::seconds stopWait{2};

QString ownerName()
{
    // Who holds a claim, for an administrator looking at the table.
    return QSysInfo::machineHostName().left(40) + u'/' + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

void lowerThreadPriority()
{
    // SCHED_IDLE: the thread runs only when no other wants the CPU; the
    // extractors it starts inherit it.
    sched_param parameters{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters);
}

}

// What the thread and the object share; the thread keeps it alive for as
// long as it runs, the object may go first.
struct BackgroundIndexer::Shared {
    ConnectionSettings settings;
    ExtractorRun::Options options;
    Timing timing;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<qint64> asked;
    bool woken = false;
    bool started = false;
    bool stopping = false;
    bool finished = false;
    ContentIndexer* indexer = nullptr;
    std::function<void(qint64)> onIndexed;

    // Waits `wait` or until woken; false when told to stop.
    bool sleep(std::chrono::milliseconds wait)
    {
        std::unique_lock lock(mutex);
        wake.wait_for(lock, wait, [this] { return woken || stopping; });
        woken = false;
        return !stopping;
    }

    std::optional<qint64> nextAsked()
    {
        const std::lock_guard lock(mutex);
        if (asked.empty())
            return std::nullopt;
        const qint64 entry = asked.front();
        asked.pop_front();
        return entry;
    }

    void tellIndexed(qint64 entry)
    {
        const std::lock_guard lock(mutex);
        if (onIndexed)
            onIndexed(entry);
    }
};

BackgroundIndexer::BackgroundIndexer(ConnectionSettings settings, ExtractorRun::Options options, Timing timing,
                                     QObject* parent)
    : QObject(parent), shared_(std::make_shared<Shared>())
{
    shared_->settings = std::move(settings);
    shared_->options = std::move(options);
    shared_->timing = timing;
    shared_->onIndexed = [self = QPointer<BackgroundIndexer>(this)](qint64 entry) {
        QMetaObject::invokeMethod(self, [self, entry] { emit self->indexed(entry); }, Qt::QueuedConnection);
    };
}

BackgroundIndexer::~BackgroundIndexer()
{
    std::unique_lock lock(shared_->mutex);
    shared_->onIndexed = nullptr;
    shared_->stopping = true;
    if (shared_->indexer)
        shared_->indexer->stop();
    shared_->wake.notify_all();
    shared_->wake.wait_for(lock, stopWait, [this] { return shared_->finished || !shared_->started; });
}

void BackgroundIndexer::start()
{
    const std::lock_guard lock(shared_->mutex);
    if (shared_->started)
        return;
    shared_->started = true;
    // The thread holds the shared state; the object never waits for it past stopWait.
    std::thread(&BackgroundIndexer::run, shared_).detach();
}

void BackgroundIndexer::indexSoon(qint64 entry)
{
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->asked.push_back(entry);
        shared_->woken = true;
    }
    shared_->wake.notify_all();
}

void BackgroundIndexer::run(std::shared_ptr<Shared> shared)
{
    lowerThreadPriority();
    DbConnection connection;
    connection.settings() = shared->settings;
    ContentIndexer indexer(connection, shared->options, ownerName());
    std::chrono::milliseconds wait = shared->timing.firstLook;
    {
        const std::lock_guard lock(shared->mutex);
        shared->indexer = &indexer;
        if (shared->stopping)
            indexer.stop();
        // An entry stored here skips the wait.
        if (!shared->asked.empty())
            wait = std::chrono::milliseconds(0);
    }
    bool tableChecked = false;
    while (shared->sleep(wait)) {
        try {
            if (!tableChecked) {
                if (!indexer.hasTextTable()) {
                    connection.close();
                    wait = shared->timing.tableLook;
                    continue;
                }
                indexer.addMissingEntries();
                tableChecked = true;
            }
            const auto started = std::chrono::steady_clock::now();
            const std::optional<qint64> asked = shared->nextAsked();
            std::optional<ContentIndexer::Result> result = indexer.indexNext(asked);
            if (!result && asked && !indexer.stopped())
                result = indexer.indexNext();
            if (!result) {
                // Nothing waits: the server gets its connection back.
                connection.close();
                wait = shared->timing.idleLook;
                continue;
            }
            shared->tellIndexed(result->entry);
            wait = std::max(shortestRest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - started));
        } catch (const DossavaError&) {
            // The server went away, or the table: looked at again later.
            connection.close();
            tableChecked = false;
            wait = shared->timing.idleLook;
        }
    }
    connection.close();
    const std::lock_guard lock(shared->mutex);
    shared->indexer = nullptr;
    shared->finished = true;
    shared->wake.notify_all();
}
