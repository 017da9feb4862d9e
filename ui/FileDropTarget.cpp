#include "ui/FileDropTarget.h"

#include "common/DossavaError.h"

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
            names << QStringLiteral("«%1»").arg(shownName(url));
        throw DossavaError(QStringLiteral("Solo se puede adjuntar un fichero cada vez, y se han soltado %1: %2.")
                               .arg(urls.size())
                               .arg(names.join(QStringLiteral(", "))));
    }
    const QUrl& url = urls.front();
    if (!url.isLocalFile())
        throw DossavaError(QStringLiteral("«%1» no es un fichero de este ordenador.").arg(shownName(url)));
    const QString path = url.toLocalFile();
    if (QFileInfo(path).isDir())
        throw DossavaError(QStringLiteral("«%1» es una carpeta, no un fichero.").arg(shownName(url)));
    return path;
}
