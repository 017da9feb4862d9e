#pragma once

#include <QString>
#include <QStringList>

// The files a choice of paths (a dialog's or a drop's) stands for, in the
// order they become entries: a chosen file itself, whatever it is (what
// cannot be read is refused when it is read), and a chosen folder's files
// by name. Only with `subfolders` are the folders inside entered, after the
// files beside them; never through a link, which could lead round in a
// circle, so a link to a folder is listed like a file and refused then.
// Hidden names (a leading dot) inside a folder are left out, as file
// managers leave them out of what they show.
namespace ChosenFiles {

QStringList filesOf(const QStringList& paths, bool subfolders);
// Whether a folder among `paths` holds a folder: only then does it matter
// whether folders inside are entered.
bool hasFolderInside(const QStringList& paths);
// The name an entry made from a file takes: the file's name without its
// extension ("informe" for "/docs/informe.pdf"); a leading dot is part of
// the name, not an extension.
QString nameWithoutExtension(const QString& path);

}
