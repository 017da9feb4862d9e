#include "config/ContentSettingsFile.h"

#include "config/ConfigErrors.h"
#include "config/LeerValorIni.h"

bool ocrSettingFromText(const QString& text)
{
    for (const char16_t* yes : {u"sí", u"si"})
        if (text.compare(QStringView(yes), Qt::CaseInsensitive) == 0)
            return true;
    if (text.compare(QStringView(u"no"), Qt::CaseInsensitive) == 0)
        return false;
    throw ConfigErrors::invalidOcrSetting(text);
}

bool readOcrSetting(const QString& settingsFile)
{
    return ocrSettingFromText(LeerValorIni(settingsFile, QStringLiteral("Contenido"), QStringLiteral("OCR"),
                                           QStringLiteral("no")));
}
