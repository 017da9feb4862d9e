/*
 * Answers a lookup in three steps: read the file's bytes, decode them, search the text. Nothing is
 * kept between calls.
 */
#include "config/LeerValorIni.h"

#include "common/PathNames.h"
#include "config/ProfileReader.h"
#include "config/ProfileText.h"
#include "config/SettingsFile.h"

#include <QCoreApplication>

QString settingsFilePath(const QString& programFilePath)
{
    // A dot in a folder name is never taken for the start of the extension.
    const qsizetype nameStart = fileNameStart(programFilePath);
    const qsizetype dot = programFilePath.lastIndexOf(u'.');
    // For "/opt/app.d/dossava" the last dot comes before the name, so the whole path is the stem;
    // with no dot at all, lastIndexOf gives -1 and the outcome is the same.
    const QString stem = dot >= nameStart ? programFilePath.left(dot) : programFilePath;
    return stem + QStringLiteral(".INI");
}

QString LeerValorIni(const QString& iniFilePath, const QString& section, const QString& key,
                     const QString& defaultValue)
{
    const std::optional<QByteArray> raw = readSettingsFile(iniFilePath);
    if (!raw)
        return defaultValue;
    // The default replaces an absent value only; an empty one is returned empty.
    return findProfileValue(decodeProfileText(*raw), section, key).value_or(defaultValue);
}

QString LeerValorIni(const QString& section, const QString& key, const QString& defaultValue)
{
    return LeerValorIni(settingsFilePath(QCoreApplication::applicationFilePath()), section, key,
                        defaultValue);
}
