/*
 * Takes an attachment's bytes out of its source by one of two routes. Above workerTransferBytes
 * the source is asked to stream them into a sink, in memory or on disk; if it declines, or the
 * size is within the limit, they are fetched whole with asBytes. Either way, false means nothing
 * was there when the read took place.
 */
#include "ui/AttachmentTransfer.h"

#include "common/AttachmentFile.h"
#include "store/AttachmentSource.h"
#include "store/FileSink.h"
#include "store/StoredValue.h"
#include "store/WorkerTransfer.h"

namespace {

class MemorySink : public ValueSink {
public:
    MemorySink(QByteArray& content, qint64 size) : content_(content), size_(size) {}
    void append(const char* bytes, qsizetype size) override
    {
        // Room is reserved at the first piece, so a source that declines the transfer costs no
        // large allocation. The size is a hint: append still grows the array past it.
        if (content_.isEmpty())
            content_.reserve(size_);
        content_.append(bytes, size);
    }
    void flush() override {}
    void commit() override {}

private:
    QByteArray& content_;
    qint64 size_;
};

// True when the attachment was large and on the server, and so read into
// `sink`; `found` says whether it held anything.
bool downloadedLarge(const AttachmentSource& attachment, qint64 size, ValueSink& sink, TransferObserver* progress,
                     bool& found)
{
    // A size exactly at the limit takes the direct route.
    if (size <= workerTransferBytes)
        return false;
    qint64 received = 0;
    // False here means the value was not read this way, not that it is missing; `found` is left
    // alone and the caller falls back.
    if (!attachment.downloadTo(size, sink, progress, received))
        return false;
    found = received > 0;
    return true;
}

}

bool withAttachmentContent(const AttachmentSource& attachment, qint64 size,
                           const std::function<void(const QByteArray&)>& use, TransferObserver* progress)
{
    QByteArray content;
    bool found = false;
    MemorySink sink(content, size);
    if (downloadedLarge(attachment, size, sink, progress, found)) {
        if (found)
            use(content);
        return found;
    }
    content = attachment.asBytes();
    // Removed by someone else since the size was asked: nothing to use.
    if (content.isEmpty())
        return false;
    use(content);
    return true;
}

bool downloadAttachment(const AttachmentSource& attachment, qint64 size, const QString& target,
                        TransferObserver* progress)
{
    bool found = false;
    if (size > workerTransferBytes) {
        // The sink lives in this block so that it is destroyed before the fallback below writes to
        // the same target.
        FileSink sink(target);
        if (downloadedLarge(attachment, size, sink, progress, found))
            return found;
    }
    const auto write = [&target](const QByteArray& content) { AttachmentFile::write(target, content); };
    return withAttachmentContent(attachment, size, write, progress);
}
