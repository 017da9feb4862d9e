#pragma once

#include "common/ConnectionSettings.h"

#include <QString>

// Reads the section "BD" of the settings file into `settings`, one key at a
// time in the order start-up takes them (Servidor, Puerto, Catálogo, Usuario,
// Contraseña, TLS, CA), each converted as soon as it is read. A value that
// does not convert stops the reading there and throws DossavaError, with
// the keys before it already applied and none after it read.
void readConnectionSettings(const QString& settingsFile, ConnectionSettings& settings);
