/*
 * Steps through UTF-16 units, two for a whole surrogate pair, and returns a view that shares the
 * caller's storage.
 */
#include "common/CodePoints.h"

QStringView leftCodePoints(QStringView text, qsizetype count)
{
    qsizetype units = 0;
    for (qsizetype seen = 0; seen < count && units < text.size(); ++seen) {
        const bool pair = text[units].isHighSurrogate() && units + 1 < text.size()
                          && text[units + 1].isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.first(units);
}
