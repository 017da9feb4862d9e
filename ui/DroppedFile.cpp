/*
 * Reduces a drop to one local path or throws the error that fits: first for the number of items,
 * then for a URL that is not local, then for a folder.
 */
#include "ui/DroppedFile.h"

#include "ui/UiTexts.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString shownName(const QUrl& url)
{
    return url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toDisplayString();
}

}

QString singleDroppedFile(const QList<QUrl>& urls)
{
    // An empty list fails here too, so front() is valid below.
    if (urls.size() != 1) {
        QStringList names;
        for (const QUrl& url : urls)
            names << shownName(url);
        throw UiTexts::severalFilesDropped(names);
    }
    const QUrl& url = urls.front();
    if (!url.isLocalFile())
        throw UiTexts::notALocalFile(shownName(url));
    const QString path = url.toLocalFile();
    if (QFileInfo(path).isDir())
        throw UiTexts::droppedFolder(shownName(url));
    return path;
}
