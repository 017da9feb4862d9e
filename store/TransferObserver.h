#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// Told how a long transfer (a statement that streams values to the server, or
// a value read from it) is getting on, so that a window can show it; the store
// itself never shows anything. finished() comes after every started(), also
// when the transfer fails.
class TransferObserver {
public:
    virtual ~TransferObserver() = default;
    virtual void started(qint64 totalBytes) = 0;
    // Called as it goes, with the bytes sent or received so far.
    virtual void advanced(qint64 sentBytes) = 0;
    virtual void finished() noexcept = 0;
    // Called once every value has been sent, as the server is asked to run
    // the statement.
    virtual void executing() {}
    // Called after started() when the transfer can be stopped: `cancel`
    // stops it, from the observer's thread, until finished().
    virtual void cancellable(std::function<void()> cancel) { (void)cancel; }
    // For a batch of items (files, rows), called as it goes, after
    // advanced(): the items done, of `count` (0 while not known), and the
    // name of the one under way.
    virtual void itemsAdvanced(int done, int count, const QString& current)
    {
        (void)done;
        (void)count;
        (void)current;
    }
};
