#pragma once

#include <QtGlobal>

// Told how a statement that streams long values to the server is getting on,
// so that a window can show it; the store itself never shows anything.
// finished() comes after every started(), also when the statement fails.
class TransferObserver {
public:
    virtual ~TransferObserver() = default;
    virtual void started(qint64 totalBytes) = 0;
    // Called between the chunks, with the bytes of long values sent so far.
    virtual void advanced(qint64 sentBytes) = 0;
    virtual void finished() noexcept = 0;
};
