#include "common/RegularFile.h"

#include "common/FileDescriptor.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

// Opening a socket, or a device whose driver is absent, fails with these:
// something is there, but it is not a file.
bool namesSomethingElse(int error)
{
    return error == ENXIO || error == ENODEV;
}

std::variant<QByteArray, Failure> readToEnd(int fd, qint64 expected, qint64 maxSize)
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
            return Failure{Problem::ReadError};
        if (got == 0)
            break;
        done += got;
        if (maxSize > 0 && done > maxSize)
            return Failure{Problem::TooLarge, done};
    }
    bytes.truncate(done);
    return bytes;
}

}

std::variant<OpenedFile, Failure> open(const QString& path, qint64 maxSize)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before the
    // type could even be checked.
    FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        return Failure{namesSomethingElse(errno) ? Problem::NotRegular : Problem::CannotOpen};
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return Failure{Problem::CannotOpen};
    if (!S_ISREG(status.st_mode))
        return Failure{Problem::NotRegular};
    if (maxSize > 0 && status.st_size > maxSize)
        return Failure{Problem::TooLarge, status.st_size};
    return OpenedFile{std::move(file), status.st_size};
}

std::variant<QByteArray, Failure> read(const QString& path, qint64 maxSize)
{
    auto opened = open(path, maxSize);
    if (const Failure* failure = std::get_if<Failure>(&opened))
        return *failure;
    const OpenedFile& file = std::get<OpenedFile>(opened);
    return readToEnd(file.descriptor.get(), file.size, maxSize);
}

}
