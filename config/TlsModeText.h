#pragma once

#include "common/TlsMode.h"

#include <QString>

// The mode a value of the settings key "TLS" names (letter case ignored); any
// other text, the empty one included, throws DossavaError naming the value.
TlsMode tlsModeFromText(const QString& text);
