/*
 * Compares the whole text with the accepted words; the key plays no part beyond the wording of the
 * error.
 */
#include "config/YesNoText.h"

#include "config/ConfigErrors.h"

bool yesNoFromText(const QString& key, const QString& text)
{
    for (const char16_t* yes : {u"sí", u"si"})
        if (text.compare(QStringView(yes), Qt::CaseInsensitive) == 0)
            return true;
    if (text.compare(u"no", Qt::CaseInsensitive) == 0)
        return false;
    throw ConfigErrors::invalidYesNo(key, text);
}
