#pragma once

#include <QStringView>

// The first `count` characters of `text`, counted in code points as the
// server counts a column's length, so that a character outside the Basic
// Multilingual Plane is kept whole or dropped whole, never left as half a
// surrogate pair. A surrogate without its partner counts as one character,
// as the one '?' that Qt writes for it in UTF-8.
QStringView leftCodePoints(QStringView text, qsizetype count);
