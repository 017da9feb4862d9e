/*
 * Opens and checks the file in the constructor, then reads it through one buffer that next()
 * reuses. A running count of the bytes read holds the file to the limit after the check on
 * opening.
 */
#include "common/FileInPieces.h"

#include "common/FileErrors.h"

#include <cerrno>
#include <unistd.h>

FileInPieces::FileInPieces(const QString& path, qint64 maxSize, AttachmentFile::TooLargeError tooLarge)
    : maxSize_(maxSize), tooLarge_(tooLarge), file_(opened(path, maxSize, tooLarge))
{
}

RegularFile::OpenedFile FileInPieces::opened(const QString& path, qint64 maxSize,
                                             AttachmentFile::TooLargeError tooLarge)
{
    auto result = RegularFile::open(path, maxSize);
    if (const RegularFile::Failure* failure = std::get_if<RegularFile::Failure>(&result))
        throw AttachmentFile::refusal(path, *failure, maxSize, tooLarge);
    return std::move(std::get<RegularFile::OpenedFile>(result));
}

QByteArrayView FileInPieces::next(qsizetype most)
{
    // The buffer only grows, so repeated calls with the same size allocate once.
    if (buffer_.size() < most)
        buffer_.resize(most);
    for (;;) {
        const ssize_t got = ::read(file_.descriptor.get(), buffer_.data(), size_t(most));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw FileErrors::streamRead();
        done_ += got;
        if (maxSize_ > 0 && done_ > maxSize_)
            throw tooLarge_(done_, maxSize_);
        // At the end of the file read() gives 0, which becomes the empty piece that ends the
        // sequence.
        return QByteArrayView(buffer_.constData(), got);
    }
}

void FileInPieces::rewind()
{
    if (::lseek(file_.descriptor.get(), 0, SEEK_SET) != 0)
        throw FileErrors::streamRead();
    // Without this a second pass would add to the first: 6 MB sent twice would break a 10 MB
    // limit.
    done_ = 0;
}
