#pragma once

#include "config/ProgramSettings.h"

#include <QString>

// Reads every ProgramSettings key of the settings file, each in its section,
// with its default when missing. A value that does not convert throws
// DossavaError naming it.
ProgramSettings readProgramSettings(const QString& settingsFile);
