/*
 * Builds both kinds of source as a pair of stored lambdas, so nothing is read until
 * readConnection() or readProgram() runs one.
 */
#include "config/SettingsSource.h"

#include "config/ConnectionSettingsFile.h"
#include "config/ProgramSettingsFile.h"

SettingsSource SettingsSource::fromFile(const QString& settingsFile)
{
    // Each lambda holds its own copy of the path, whatever becomes of the caller's string.
    return SettingsSource([settingsFile](ConnectionSettings& settings) { readConnectionSettings(settingsFile, settings); },
                          [settingsFile] { return readProgramSettings(settingsFile); });
}

SettingsSource SettingsSource::given(const ConnectionSettings& connection, const ProgramSettings& program)
{
    return SettingsSource([connection](ConnectionSettings& settings) { settings = connection; },
                          [program] { return program; });
}
