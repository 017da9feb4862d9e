#pragma once

#include <QStringView>

// Where the file name starts in a path written on Windows or here: just after
// the last "\", ":" or "/", or 0 when there is none. Paths stored by the
// Windows original and paths of this system are both read with it, so a
// Windows path gives the same answer here as it did there.
qsizetype fileNameStart(QStringView path);
