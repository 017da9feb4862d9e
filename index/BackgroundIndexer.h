#pragma once

#include "common/ConnectionSettings.h"
#include "index/ExtractorRun.h"

#include <QObject>

#include <chrono>
#include <memory>

// The window's indexer: a thread at idle priority, with a connection of its
// own made with the window's settings, that reads the text of entries that
// wait for it, whoever stored them, and then looks again now and then. An
// entry whose file this window stored is read first and at once. The thread
// does nothing on a catalogue without the text table but look again, rarely.
class BackgroundIndexer : public QObject {
    Q_OBJECT

public:
    struct Timing {
        // From start() to the first look.
        std::chrono::milliseconds firstLook{0};
        // Between looks when nothing waits, or after an error.
        std::chrono::milliseconds idleLook{60000};
        // Between looks on a catalogue without the text table.
        std::chrono::milliseconds tableLook{600000};
    };

    BackgroundIndexer(ConnectionSettings settings, ExtractorRun::Options options, Timing timing,
                      QObject* parent = nullptr);
    // Stops the thread: the entry being read is dropped, its claim given up.
    // A thread held up by the server (a connection that does not answer) is
    // left to end on its own rather than keep the window from closing.
    ~BackgroundIndexer() override;

    void start();
    // The file of entry `entry` was stored here: it is read before the
    // others, at once once started.
    void indexSoon(qint64 entry);

signals:
    // An entry was read (whatever it held).
    void indexed(qint64 entry);

private:
    struct Shared;
    static void run(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
};
