#pragma once

#include "common/DossavaError.h"

// The errors of reading the settings, so each message is worded once.
namespace ConfigErrors {

DossavaError notAnInteger(const QString& text);
DossavaError notAPort(const QString& text);
// A value of the key "TLS" that names no mode.
DossavaError invalidTlsMode(const QString& text);
// A value of a key that takes "sí" or "no" and is neither.
DossavaError invalidYesNo(const QString& key, const QString& text);
// A device, FIFO, folder or oversized file where the settings file should be.
DossavaError unusableSettingsFile(const QString& path);

}
