#pragma once

#include <QByteArray>
#include <QString>

// Whether handing a file to the desktop could run it rather than show it:
// launchers, executables, shared libraries, scripts and Windows programs,
// and every type the shared MIME database derives from one of them. The
// name and the content are judged apart and together, so a script named
// "informe.pdf" is caught by its content and a launcher that looks like
// text by its name. Returns the type found, empty when the file is safe.
QString launchableType(const QString& fileName, const QByteArray& content);
