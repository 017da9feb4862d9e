#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The copies of attachments made to be opened by the desktop's own
// applications. They live in a folder private to the user,
// $XDG_CACHE_HOME/dossava/abiertos (~/.cache/… when unset), one sub-folder
// per entry; every folder on the way from dossava/ down is the user's own
// and mode 0700, and each copy is mode 0400: no one else can read it, and
// an application cannot save changes into it in the belief that they reach
// the catalogue.
namespace OpenedCopies {

QString folder();
// Writes `bytes` as `fileName` (already a safe name) in the entry's folder,
// removing whatever an earlier opening of that entry left there, and
// returns the copy's path. The copy is always a new file of ours: a link
// planted in the folder is never followed.
QString store(const QString& entryFolder, const QString& fileName, const QByteArray& bytes);
// Removes the copies last written before `cutoff`, and the entry folders
// left empty. Leftovers that cannot be removed are left for the next time.
void removeWrittenBefore(const QDateTime& cutoff);

}
