#pragma once

#include <QByteArrayView>
#include <QString>

// How a plain text file is written, as the programs of a Spanish office
// save them: UTF-8 or UTF-16 with a byte order mark; UTF-16 without one
// (Latin text then has a NUL in every other byte); UTF-8 without one; and
// Windows-1252, what Windows editors write by default.
enum class TextEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian, Windows1252, NotText };

// Judged on the file's first bytes; NotText when they have NULs or many
// control characters in any of those encodings.
TextEncoding textEncodingOf(QByteArrayView bytes);

// The text of the file, in the encoding textEncodingOf() finds, its mark left out.
QString decodeTextFile(QByteArrayView bytes);

// Whether bytes look like text in a one-byte or UTF-8 encoding: no NUL,
// and hardly any control characters besides tabs, line and page breaks.
bool looksLikeText(QByteArrayView bytes);
