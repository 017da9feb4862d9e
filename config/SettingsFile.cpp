#include "config/SettingsFile.h"

#include "common/DossavaError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    int get() const { return fd_; }

private:
    int fd_;
};

DossavaError notARegularFile(const QString& path)
{
    return DossavaError(
        QStringLiteral("El fichero de configuración '%1' no es un fichero normal o es demasiado grande.").arg(path));
}

// Opening a socket, or a device whose driver is absent, fails with these:
// something is there, but it is not a file.
bool namesSomethingElse(int error)
{
    return error == ENXIO || error == ENODEV;
}

// Reads one byte past the limit, so that a file that grew after fstat (or
// reports no size, as those under /proc do) is caught as well.
std::optional<QByteArray> readUpToLimit(int fd, const QString& path)
{
    QByteArray content;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return content;
        content.append(chunk, got);
        if (content.size() > maxSettingsFileSize)
            throw notARegularFile(path);
    }
}

}

std::optional<QByteArray> readSettingsFile(const QString& path)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before the
    // type could even be checked.
    const FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        if (namesSomethingElse(errno))
            throw notARegularFile(path);
        return std::nullopt;
    }
    // Checked on the descriptor, not the path, so the file cannot be swapped
    // between the check and the read.
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        return std::nullopt;
    if (!S_ISREG(status.st_mode) || status.st_size > maxSettingsFileSize)
        throw notARegularFile(path);
    return readUpToLimit(fd.get(), path);
}
