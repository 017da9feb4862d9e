#include "config/LeerValorIni.h"

#include "config/ProfileReader.h"
#include "config/ProfileText.h"

#include <QCoreApplication>
#include <QFile>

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
    // Checked here so that an empty path does not make Qt log a warning.
    if (iniFilePath.isEmpty())
        return defaultValue;
    QFile file(iniFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return defaultValue;
    const QByteArray raw = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return defaultValue;
    return findProfileValue(decodeProfileText(raw), section, key).value_or(defaultValue);
}

QString LeerValorIni(const QString& section, const QString& key, const QString& defaultValue)
{
    return LeerValorIni(settingsFilePath(QCoreApplication::applicationFilePath()), section, key,
                        defaultValue);
}
