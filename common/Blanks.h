#pragma once

#include <QChar>
#include <QStringView>

// Blanks as the settings file knows them: spaces and tabs, nothing else, so
// that a line break or a no-break space in a value is never taken off it.
bool isBlank(QChar c);
QStringView trimBlanks(QStringView text);
