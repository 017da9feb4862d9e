/*
 * Reads the OCR switch as text, "no" when absent, and leaves its checking to the shared yes-or-no
 * conversion.
 */
#include "config/ContentSettingsFile.h"

#include "config/LeerValorIni.h"
#include "config/YesNoText.h"

bool readOcrSetting(const QString& settingsFile)
{
    return yesNoFromText(QStringLiteral("OCR"), LeerValorIni(settingsFile, QStringLiteral("Contenido"),
                                                             QStringLiteral("OCR"), QStringLiteral("no")));
}
