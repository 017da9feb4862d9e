#pragma once

#include <QString>
#include <QtGlobal>

// Converts a settings value to a number with the rules of Delphi's StrToInt,
// which the original program used, so that values such as "03306" (decimal,
// not octal) or "$CEA" (hexadecimal) mean the same here.
// Throws DossavaError when the text is not a whole number in the qint32 range.
qint32 textToInt32(const QString& text);
