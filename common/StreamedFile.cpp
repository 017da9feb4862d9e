/*
 * Writes go to a QSaveFile, or to a temporary file when that cannot open but the target is an
 * existing writable file. append() and flush() use whichever was chosen in the constructor, and
 * commit() either puts the save file in place or copies the temporary one over the target.
 */
#include "common/StreamedFile.h"

#include "common/FileErrors.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace {

constexpr qint64 copyPiece = 1024 * 1024;

QFileDevice& check(QFileDevice& file, bool written)
{
    if (!written)
        throw FileErrors::streamWrite();
    return file;
}

}

StreamedFile::StreamedFile(const QString& path) : path_(path), file_(path)
{
    if (file_.open(QIODevice::WriteOnly))
        return;
    const QFileInfo target(path);
    if (!target.isFile() || !target.isWritable())
        throw FileErrors::cannotCreate(path);
    aside_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/dossava-XXXXXX"));
    if (!aside_->open())
        throw FileErrors::cannotCreate(path);
}

void StreamedFile::append(const char* bytes, qint64 size)
{
    QFileDevice& file = aside_ ? static_cast<QFileDevice&>(*aside_) : file_;
    check(file, file.write(bytes, size) == size);
}

void StreamedFile::flush()
{
    QFileDevice& file = aside_ ? static_cast<QFileDevice&>(*aside_) : file_;
    // flush() only hands Qt's buffer to the system, so it must come before fsync(), which waits
    // for the disk.
    check(file, file.flush() && ::fsync(file.handle()) == 0);
}

void StreamedFile::commit()
{
    if (aside_)
        return copyOverTarget();
    // A failed rename is reported as a file that cannot be created, anything else as a failed
    // write.
    if (!file_.commit())
        throw file_.error() == QFileDevice::RenameError ? FileErrors::cannotCreate(path_) : FileErrors::streamWrite();
}

void StreamedFile::copyOverTarget()
{
    // The one way left: the target is written over in place.
    QFile target(path_);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileErrors::cannotCreate(path_);
    // Appending left the position at the end, where the first read would find nothing to copy.
    aside_->seek(0);
    QByteArray piece;
    while (!(piece = aside_->read(copyPiece)).isEmpty())
        check(target, target.write(piece) == piece.size());
    check(target, target.flush() && ::fsync(target.handle()) == 0);
}
