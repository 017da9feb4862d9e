#include "ui/AttachmentFile.h"

#include "common/DossavaError.h"

#include <QFile>
#include <QSaveFile>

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

}

QByteArray read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw cannotOpen(path);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw DossavaError(QStringLiteral("Stream read error"));
    return bytes;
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
