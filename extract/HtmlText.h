#pragma once

#include <QByteArrayView>
#include <QString>

// The text a browser would show of an HTML (or XML) file: tags, comments,
// scripts and styles left out, character references resolved, blocks on
// lines of their own. The encoding is the one the file declares (byte
// order mark or meta charset), else UTF-8 when the bytes are valid UTF-8,
// else Windows-1252, as browsers guess for Western pages.
QString htmlText(QByteArrayView bytes);

// "&amp;", "&#233;", "&eacute;": the characters a reference stands for, or
// nothing when `reference` (without '&' and ';') is none.
QString resolveCharacterReference(QStringView reference);
