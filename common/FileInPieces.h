#pragma once

#include "common/AttachmentFile.h"
#include "common/PieceSource.h"
#include "common/RegularFile.h"

#include <QByteArray>
#include <QString>

// A file to attach read a piece at a time as it is sent, never whole: the
// checks and words of AttachmentFile::read, made when it is opened, and a
// file that grows past the limit while it is read refused the same way.
class FileInPieces : public PieceSource {
public:
    // Raises what AttachmentFile::read raises for a file it refuses.
    FileInPieces(const QString& path, qint64 maxSize, AttachmentFile::TooLargeError tooLarge);

    qint64 size() const override { return file_.size; }
    QByteArrayView next(qsizetype most) override;
    void rewind() override;

private:
    static RegularFile::OpenedFile opened(const QString& path, qint64 maxSize,
                                          AttachmentFile::TooLargeError tooLarge);

    qint64 maxSize_;
    AttachmentFile::TooLargeError tooLarge_;
    RegularFile::OpenedFile file_;
    QByteArray buffer_;
    qint64 done_ = 0;
};
