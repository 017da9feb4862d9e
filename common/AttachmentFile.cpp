#include "common/AttachmentFile.h"

#include "common/DossavaError.h"
#include "common/RegularFile.h"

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

DossavaError notRegular(const QString& path)
{
    return DossavaError(QStringLiteral("No se puede adjuntar '%1': no es un fichero normal.").arg(path));
}

}

QByteArray read(const QString& path, qint64 maxSize, TooLargeError tooLarge)
{
    auto result = RegularFile::read(path, maxSize);
    if (QByteArray* content = std::get_if<QByteArray>(&result))
        return std::move(*content);
    const RegularFile::Failure failure = std::get<RegularFile::Failure>(result);
    switch (failure.problem) {
    case RegularFile::Problem::CannotOpen:
        throw cannotOpen(path);
    case RegularFile::Problem::NotRegular:
        throw notRegular(path);
    case RegularFile::Problem::TooLarge:
        throw tooLarge(failure.size, maxSize);
    case RegularFile::Problem::ReadError:
        break;
    }
    throw DossavaError(QStringLiteral("Stream read error"));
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
