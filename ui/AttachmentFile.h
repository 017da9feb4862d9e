#pragma once

#include <QByteArray>
#include <QString>

// Reading a file whole into an attachment and writing an attachment back to
// disk, with the error texts the user sees.
namespace AttachmentFile {

// The whole file; raises "Cannot open file %s" or "Stream read error".
QByteArray read(const QString& path);
// Creates or replaces the file with exactly `bytes`. An existing file is only
// replaced once every byte has been written, so a failure never destroys it.
void write(const QString& path, const QByteArray& bytes);
// The file-name part of a stored path: the text after the last "\", ":" or "/".
QString fileNamePart(const QString& storedPath);

}
