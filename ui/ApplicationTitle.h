#pragma once

#include <QString>

// The program's title: the main window's caption and the error box's.
inline const QString applicationTitle = QStringLiteral("Velorin Dossava");
