#pragma once

#include <QString>

// Where the program keeps its settings: next to the executable, same name,
// extension ".INI", as the Windows original did.
QString settingsFilePath(const QString& programFilePath);

// Reads one value from a settings file. The file is read again on every call,
// so edits take effect without restarting. A file that is missing or cannot be
// read, a missing section and a missing key all give defaultValue. A path
// that names anything but a regular file of sane size raises DossavaError
// (see readSettingsFile).
QString LeerValorIni(const QString& iniFilePath, const QString& section, const QString& key,
                     const QString& defaultValue);

// Same, from the settings file of the running program.
QString LeerValorIni(const QString& section, const QString& key, const QString& defaultValue);
