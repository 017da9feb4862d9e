/*
 * Looks the OCR value up with "no" as its default and converts it, passing the key along for the
 * error message.
 */
#include "config/ProgramSettingsFile.h"

#include "config/LeerValorIni.h"
#include "config/YesNoText.h"

ProgramSettings readProgramSettings(const QString& settingsFile)
{
    ProgramSettings settings;
    const QString ocr = QStringLiteral("OCR");
    settings.ocr = yesNoFromText(ocr, LeerValorIni(settingsFile, QStringLiteral("Contenido"), ocr, QStringLiteral("no")));
    return settings;
}
