#include "config/LeerValorIni.h"

#include "config/ProfileReader.h"
#include "config/ProfileText.h"
#include "config/SettingsFile.h"

#include <QCoreApplication>

QString settingsFilePath(const QString& programFilePath)
{
    // "\" and ":" count as separators too, so a Windows-style path gives the
    // same answer as on Windows and a dot in a folder name is never taken
    // for the start of the extension.
    qsizetype nameStart = 0;
    for (qsizetype i = programFilePath.size() - 1; i >= 0; --i) {
        const QChar c = programFilePath[i];
        if (c == u'/' || c == u'\\' || c == u':') {
            nameStart = i + 1;
            break;
        }
    }
    const qsizetype dot = programFilePath.lastIndexOf(u'.');
    const QString stem = dot >= nameStart ? programFilePath.left(dot) : programFilePath;
    return stem + QStringLiteral(".INI");
}

QString LeerValorIni(const QString& iniFilePath, const QString& section, const QString& key,
                     const QString& defaultValue)
{
    const std::optional<QByteArray> raw = readSettingsFile(iniFilePath);
    if (!raw)
        return defaultValue;
    return findProfileValue(decodeProfileText(*raw), section, key).value_or(defaultValue);
}

QString LeerValorIni(const QString& section, const QString& key, const QString& defaultValue)
{
    return LeerValorIni(settingsFilePath(QCoreApplication::applicationFilePath()), section, key,
                        defaultValue);
}
