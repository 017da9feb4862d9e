/*
 * Scans backwards, so the last separator decides: "C:\docs\a.pdf" gives 8.
 */
#include "common/PathNames.h"

qsizetype fileNameStart(QStringView path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path[i];
        if (c == u'/' || c == u'\\' || c == u':')
            return i + 1;
    }
    return 0;
}
