#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// The encodings text files come in on the desks this program serves: the
// settings file and attached text files share them.

// UTF-16 code units as they are, with no mark to skip; an odd last byte
// cannot form a unit and is dropped, as Windows drops it.
QString decodeUtf16(QByteArrayView bytes, bool bigEndian);

// UTF-8, or nothing when any sequence is invalid (one cut off at the end
// included); a mark at the start is kept as text.
std::optional<QString> decodeStrictUtf8(QByteArrayView bytes);

// Windows-1252: one character per byte, Latin-1 but for 0x80-0x9F.
QString decodeWindows1252(QByteArrayView bytes);
