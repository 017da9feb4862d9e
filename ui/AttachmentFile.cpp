#include "ui/AttachmentFile.h"

#include "common/DossavaError.h"
#include "store/StoreErrors.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AttachmentFile {

namespace {

DossavaError cannotOpen(const QString& path)
{
    return DossavaError(QStringLiteral("Cannot open file %1").arg(path));
}

DossavaError cannotCreate(const QString& path)
{
    return DossavaError(QStringLiteral("Cannot create file %1").arg(path));
}

DossavaError notRegular(const QString& path)
{
    return DossavaError(QStringLiteral("No se puede adjuntar '%1': no es un fichero normal.").arg(path));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads to the end, expecting `expected` bytes; a file that grows meanwhile
// is still held to the limit.
QByteArray readToEnd(int fd, qint64 expected, qint64 maxSize)
{
    constexpr qint64 growth = 64 * 1024;
    // One byte of room past the expected end, so reaching it needs no copy.
    QByteArray bytes(expected + 1, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        if (done == bytes.size())
            bytes.resize(done + growth);
        const ssize_t got = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw DossavaError(QStringLiteral("Stream read error"));
        if (got == 0)
            break;
        done += got;
        if (maxSize > 0 && done > maxSize)
            throw StoreErrors::valueTooLarge(done, maxSize);
    }
    bytes.truncate(done);
    return bytes;
}

}

QByteArray read(const QString& path, qint64 maxSize)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer. The type is
    // checked on the descriptor that is then read, so the file cannot be
    // swapped for another between the check and the read.
    const FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        // ENXIO: a socket, or a device with nothing behind it.
        throw errno == ENXIO ? notRegular(path) : cannotOpen(path);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        throw cannotOpen(path);
    if (!S_ISREG(status.st_mode))
        throw notRegular(path);
    if (maxSize > 0 && status.st_size > maxSize)
        throw StoreErrors::valueTooLarge(status.st_size, maxSize);
    return readToEnd(file.get(), status.st_size, maxSize);
}

void write(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Where the folder allows no new file next to the target, writing over
    // the target itself is the only way left.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw cannotCreate(path);
    if (file.write(bytes) != bytes.size())
        throw DossavaError(QStringLiteral("Stream write error"));
    if (!file.commit())
        throw file.error() == QFileDevice::RenameError ? cannotCreate(path)
                                                       : DossavaError(QStringLiteral("Stream write error"));
}

QString fileNamePart(const QString& storedPath)
{
    qsizetype cut = -1;
    for (const QChar separator : {QLatin1Char('\\'), QLatin1Char(':'), QLatin1Char('/')})
        cut = std::max(cut, storedPath.lastIndexOf(separator));
    return storedPath.mid(cut + 1);
}

}
