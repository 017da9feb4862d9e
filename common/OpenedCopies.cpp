#include "common/OpenedCopies.h"

#include "common/FileDescriptor.h"
#include "common/FileErrors.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace OpenedCopies {

namespace {

const QString programFolder = QStringLiteral("dossava");
const QString copiesFolder = QStringLiteral("abiertos");
constexpr mode_t privateFolderMode = 0700;
constexpr mode_t copyMode = 0400;

QString cacheFolder()
{
    // Honours XDG_CACHE_HOME when it is an absolute path, as the XDG rules ask.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

int openFolderAt(int parent, const QString& name)
{
    return ::openat(parent, QFile::encodeName(name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A folder that is a link, or belongs to someone else, is not ours to write
// in. One of ours with wider permissions is closed down to the owner.
bool makePrivate(int folder)
{
    struct stat status {};
    if (::fstat(folder, &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return false;
    return (status.st_mode & 07777) == privateFolderMode || ::fchmod(folder, privateFolderMode) == 0;
}

// Opens `name` under `parent`, creating it first when asked; throws when it
// cannot be made or is not a private folder of ours.
FileDescriptor openPrivateFolder(int parent, const QString& name, const QString& shownPath, bool create)
{
    if (create && ::mkdirat(parent, QFile::encodeName(name).constData(), privateFolderMode) != 0 && errno != EEXIST)
        throw FileErrors::cannotCreate(shownPath);
    FileDescriptor folder(openFolderAt(parent, name));
    if (!folder.isOpen() || !makePrivate(folder.get()))
        throw FileErrors::notPrivateFolder(shownPath);
    return folder;
}

// The entry folder, made private on the way down from the cache folder.
FileDescriptor openEntryFolder(const QString& entryFolder, bool create)
{
    const QString base = cacheFolder();
    if (create)
        QDir().mkpath(base);
    const FileDescriptor cache(::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!cache.isOpen())
        throw FileErrors::cannotCreate(base);
    const FileDescriptor program(openPrivateFolder(cache.get(), programFolder, base + u'/' + programFolder, create));
    if (entryFolder.isEmpty())
        return openPrivateFolder(program.get(), copiesFolder, folder(), create);
    const FileDescriptor copies(openPrivateFolder(program.get(), copiesFolder, folder(), create));
    return openPrivateFolder(copies.get(), entryFolder, folder() + u'/' + entryFolder, create);
}

using FolderListing = std::unique_ptr<DIR, int (*)(DIR*)>;

FolderListing listFolder(int folder)
{
    const int own = ::dup(folder);
    DIR* listing = own >= 0 ? ::fdopendir(own) : nullptr;
    if (!listing && own >= 0)
        ::close(own);
    return FolderListing(listing, &::closedir);
}

// Calls `visit` with the name of every entry of `folder` but "." and "..".
template <typename Visit>
void forEachName(int folder, Visit visit)
{
    const FolderListing listing = listFolder(folder);
    if (!listing)
        return;
    while (const dirent* entry = ::readdir(listing.get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            visit(name);
    }
}

void removeEverything(int folder)
{
    forEachName(folder, [folder](const QByteArray& name) {
        if (::unlinkat(folder, name.constData(), 0) != 0)
            ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
    });
}

bool writeAll(int file, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(file, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

void writeNewFile(int folder, const QString& fileName, const QString& shownPath, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(fileName);
    // O_EXCL with O_NOFOLLOW: a name that still exists, even as a dangling
    // link, is an error and never a path to somewhere else.
    const FileDescriptor file(
        ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.isOpen())
        throw FileErrors::cannotCreate(shownPath);
    if (!writeAll(file.get(), bytes) || ::fchmod(file.get(), copyMode) != 0) {
        ::unlinkat(folder, name.constData(), 0);
        throw FileErrors::streamWrite();
    }
}

bool writtenBefore(int folder, const QByteArray& name, time_t cutoff)
{
    struct stat status {};
    return ::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(status.st_mode) &&
           status.st_mtime < cutoff;
}

}

QString folder()
{
    return cacheFolder() + u'/' + programFolder + u'/' + copiesFolder;
}

QString store(const QString& entryFolder, const QString& fileName, const QByteArray& bytes)
{
    const QString path = folder() + u'/' + entryFolder + u'/' + fileName;
    const FileDescriptor entry(openEntryFolder(entryFolder, true));
    removeEverything(entry.get());
    writeNewFile(entry.get(), fileName, path, bytes);
    return path;
}

void removeWrittenBefore(const QDateTime& cutoff)
{
    const time_t limit = time_t(cutoff.toSecsSinceEpoch());
    try {
        const FileDescriptor copies(openEntryFolder(QString(), false));
        forEachName(copies.get(), [&](const QByteArray& entryName) {
            const FileDescriptor entry(openFolderAt(copies.get(), QFile::decodeName(entryName)));
            if (!entry.isOpen() || !makePrivate(entry.get()))
                return;
            forEachName(entry.get(), [&](const QByteArray& name) {
                if (writtenBefore(entry.get(), name, limit))
                    ::unlinkat(entry.get(), name.constData(), 0);
            });
            ::unlinkat(copies.get(), entryName.constData(), AT_REMOVEDIR);
        });
    } catch (const DossavaError&) {
        // No folder of copies yet, or not one of ours: nothing of ours to remove.
    }
}

}
