#include "ui/FileDropTarget.h"

#include "ui/UiTexts.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QWidget>

FileDropTarget::FileDropTarget(QWidget* window, std::function<void(const QList<QUrl>&)> onDrop)
    : QObject(window), onDrop_(std::move(onDrop))
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    for (QWidget* child : window->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    if (!drop->mimeData() || !drop->mimeData()->hasUrls())
        return false;
    drop->acceptProposedAction();
    if (type == QEvent::Drop)
        onDrop_(drop->mimeData()->urls());
    return true;
}

namespace {

QString shownName(const QUrl& url)
{
    return url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toDisplayString();
}

}

QString singleDroppedFile(const QList<QUrl>& urls)
{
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
