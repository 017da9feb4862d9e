#pragma once

#include "common/DossavaError.h"
#include "common/RegularFile.h"

#include <QByteArray>
#include <QString>

// Reading a file whole into an attachment and writing an attachment back to
// disk, with the error texts the user sees.
namespace AttachmentFile {

// Words the refusal of a file of `size` bytes over `limit`. The limit is the
// server's, so the layer that knows the server words it.
using TooLargeError = DossavaError (*)(qint64 size, qint64 limit);

// The whole of a regular file of at most `maxSize` bytes (any size when 0).
// Anything else is refused before a byte is read: "Cannot open file %s", a
// device, FIFO, socket or folder, or a file over the limit (`tooLarge`).
// A failure while reading raises "Stream read error".
QByteArray read(const QString& path, qint64 maxSize, TooLargeError tooLarge);
// The words of a refusal of `path` for `failure`, as read() raises it.
DossavaError refusal(const QString& path, const RegularFile::Failure& failure, qint64 maxSize, TooLargeError tooLarge);
// Creates or replaces the file with exactly `bytes`. An existing file is only
// replaced once every byte has been written, so a failure never destroys it.
void write(const QString& path, const QByteArray& bytes);
// The file-name part of a stored path: the text after the last "\", ":" or "/".
QString fileNamePart(const QString& storedPath);

}
