/*
 * Finds the mode in a small table of words. The whole text must match and nothing is trimmed here,
 * so surrounding blanks have to be gone already.
 */
#include "config/TlsModeText.h"

#include "config/ConfigErrors.h"

TlsMode tlsModeFromText(const QString& text)
{
    static const struct {
        const char16_t* name;
        TlsMode mode;
    } modes[] = {
        {u"preferido", TlsMode::Preferred},
        {u"requerido", TlsMode::Required},
        {u"verificado", TlsMode::Verified},
    };
    for (const auto& entry : modes)
        if (text.compare(QStringView(entry.name), Qt::CaseInsensitive) == 0)
            return entry.mode;
    throw ConfigErrors::invalidTlsMode(text);
}
