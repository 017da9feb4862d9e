#pragma once

#include <QString>

// A value of a settings key that turns something on or off: "sí" (or "si")
// or "no", letter case ignored. Any other text, the empty one included,
// throws DossavaError naming the value and the key.
bool yesNoFromText(const QString& key, const QString& text);
