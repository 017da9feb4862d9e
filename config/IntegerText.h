#pragma once

#include <QString>
#include <QtGlobal>

// Converts a settings value to a number with the rules of Delphi's StrToInt,
// which the original program used, so that values such as "03306" (decimal,
// not octal) or "$CEA" (hexadecimal) mean the same here.
// Throws DossavaError when the text is not a whole number in the qint32 range.
qint32 textToInt32(const QString& text);

// A TCP port: a number as textToInt32 reads it, from 0 to 65535. The client
// library keeps only the low 16 bits of a larger one, which would send the
// credentials to whatever listens on the wrapped-round port.
// Throws DossavaError quoting the text as given when it is no such port.
quint16 textToPort(const QString& text);
