/*
 * Turns the paths a user chose into a flat list of files, and tells beforehand whether subfolders
 * are in question. filesOf keeps the order of the chosen paths and leaves duplicates in; a path
 * that is not a folder goes through unchecked, even if missing.
 */
#include "common/ChosenFiles.h"

#include <QDir>
#include <QFileInfo>

namespace ChosenFiles {

namespace {

constexpr QDir::SortFlags byName = QDir::Name | QDir::IgnoreCase;

bool isFolder(const QFileInfo& entry)
{
    // isDir() follows links, so links are ruled out apart; entering them could make the walk loop.
    return entry.isDir() && !entry.isSymLink();
}

void addFolder(const QString& folder, bool subfolders, QStringList& files)
{
    const QDir dir(folder);
    // Links (to folders too) and special files count as files here.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, byName);
    QStringList inside;
    for (const QFileInfo& entry : entries) {
        if (isFolder(entry))
            inside << entry.filePath();
        else if (!entry.isDir() || entry.isSymLink())
            files << entry.filePath();
    }
    if (!subfolders)
        return;
    // Subfolders come after the folder's own files, each with its whole content before the next.
    for (const QString& folderInside : inside)
        addFolder(folderInside, true, files);
}

}

QStringList filesOf(const QStringList& paths, bool subfolders)
{
    QStringList files;
    // A folder chosen through a link is entered: the user named it.
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir())
            addFolder(path, subfolders, files);
        else
            files << path;
    }
    return files;
}

bool hasFolderInside(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (!QFileInfo(path).isDir())
            continue;
        for (const QFileInfo& entry : QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (isFolder(entry))
                return true;
    }
    return false;
}

QString nameWithoutExtension(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot is no extension: ".perfil" stays whole, while "plano.tar.gz" gives
    // "plano.tar".
    return dot > 0 ? name.left(dot) : name;
}

}
