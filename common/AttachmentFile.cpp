/*
 * Moves attachments between disk and memory, turning each way a read can fail into the error the
 * user sees. read() passes its failures to refusal(), which other readers can call for the same
 * words.
 */
#include "common/AttachmentFile.h"

#include "common/FileErrors.h"
#include "common/PathNames.h"
#include "common/StreamedFile.h"

namespace AttachmentFile {

QByteArray read(const QString& path, qint64 maxSize, TooLargeError tooLarge)
{
    auto result = RegularFile::read(path, maxSize);
    // The content is moved out because it sits inside the result, and returning it plainly would
    // copy the whole file.
    if (QByteArray* content = std::get_if<QByteArray>(&result))
        return std::move(*content);
    throw refusal(path, std::get<RegularFile::Failure>(result), maxSize, tooLarge);
}

DossavaError refusal(const QString& path, const RegularFile::Failure& failure, qint64 maxSize, TooLargeError tooLarge)
{
    switch (failure.problem) {
    case RegularFile::Problem::CannotOpen:
        return FileErrors::cannotOpen(path);
    case RegularFile::Problem::NotRegular:
        return FileErrors::notAttachable(path);
    case RegularFile::Problem::TooLarge:
        return tooLarge(failure.size, maxSize);
    case RegularFile::Problem::ReadError:
        // Leaves the switch for the general read error below.
        break;
    }
    return FileErrors::streamRead();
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
