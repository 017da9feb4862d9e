#pragma once

#include <QByteArray>
#include <QString>

// Reading a file whole into an attachment and writing an attachment back to
// disk, with the error texts the user sees.
namespace AttachmentFile {

// The whole of a regular file of at most `maxSize` bytes (any size when 0).
// Anything else is refused before a byte is read: "Cannot open file %s", a
// device, FIFO, socket or folder, or a file the server could not take.
// A failure while reading raises "Stream read error".
QByteArray read(const QString& path, qint64 maxSize);
// Creates or replaces the file with exactly `bytes`. An existing file is only
// replaced once every byte has been written, so a failure never destroys it.
void write(const QString& path, const QByteArray& bytes);
// The file-name part of a stored path: the text after the last "\", ":" or "/".
QString fileNamePart(const QString& storedPath);

}
