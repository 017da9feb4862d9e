#include "common/AttachmentFile.h"

#include "common/FileErrors.h"
#include "common/PathNames.h"
#include "common/RegularFile.h"
#include "common/StreamedFile.h"


namespace AttachmentFile {

QByteArray read(const QString& path, qint64 maxSize, TooLargeError tooLarge)
{
    auto result = RegularFile::read(path, maxSize);
    if (QByteArray* content = std::get_if<QByteArray>(&result))
        return std::move(*content);
    const RegularFile::Failure failure = std::get<RegularFile::Failure>(result);
    switch (failure.problem) {
    case RegularFile::Problem::CannotOpen:
        throw FileErrors::cannotOpen(path);
    case RegularFile::Problem::NotRegular:
        throw FileErrors::notAttachable(path);
    case RegularFile::Problem::TooLarge:
        throw tooLarge(failure.size, maxSize);
    case RegularFile::Problem::ReadError:
        break;
    }
    throw FileErrors::streamRead();
}

void write(const QString& path, const QByteArray& bytes)
{
    StreamedFile file(path);
    file.append(bytes.constData(), bytes.size());
    file.commit();
}

QString fileNamePart(const QString& storedPath)
{
    return storedPath.mid(fileNameStart(storedPath));
}

}
