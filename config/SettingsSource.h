#pragma once

#include "common/ConnectionSettings.h"
#include "config/ProgramSettings.h"

#include <QString>

#include <functional>

// Where the window's session takes its settings from, each part read when
// start-up comes to it: the settings file beside the program, or values
// given as they are (a test's private server).
class SettingsSource {
public:
    static SettingsSource fromFile(const QString& settingsFile);
    static SettingsSource given(const ConnectionSettings& connection, const ProgramSettings& program = {});

    // Fills `settings` in start-up order; a value that does not convert
    // throws DossavaError with the keys before it already applied.
    void readConnection(ConnectionSettings& settings) const { readConnection_(settings); }
    ProgramSettings readProgram() const { return readProgram_(); }

private:
    SettingsSource(std::function<void(ConnectionSettings&)> readConnection, std::function<ProgramSettings()> readProgram)
        : readConnection_(std::move(readConnection)), readProgram_(std::move(readProgram))
    {
    }

    std::function<void(ConnectionSettings&)> readConnection_;
    std::function<ProgramSettings()> readProgram_;
};
