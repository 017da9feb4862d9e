#pragma once

#include <QByteArray>
#include <QString>

// "Abrir fichero": the private copy that is handed to the desktop.
namespace AttachmentOpening {

// The folder of the entry whose key is `code` (empty for one not stored yet);
// opening the same entry again replaces the copy it holds.
QString entryFolder(const QString& code);
// Refuses a file the desktop could run instead of showing it, naming its
// type; otherwise writes the copy and returns its path.
QString privateCopy(const QString& entryFolder, const QString& fileName, const QByteArray& content);

}
