#pragma once

#include <QString>

// A name under which a stored file can be written in a folder of ours and
// shown by another application: the file-name part of the stored path with
// no separator, no control character and no leading dot, at most 255 bytes
// of UTF-8 (the limit of the file systems here), keeping the extension the
// desktop chooses an application by. "documento" stands in for a name that
// has nothing left.
QString safeFileName(const QString& storedPath);

// The same name numbered for the `number`-th file of a batch that takes it,
// "informe (2).pdf" for "informe.pdf", cut as safeFileName() cuts.
QString numberedFileName(const QString& safeName, int number);
