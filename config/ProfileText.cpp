/*
 * Decodes settings bytes by trying the marks first, then strict UTF-8, and last the encoding that
 * takes one character per byte.
 */
#include "config/ProfileText.h"

#include "common/TextEncodings.h"

QString decodeProfileText(const QByteArray& raw)
{
    // decodeUtf16 skips no mark, so its two bytes are removed here.
    if (raw.startsWith("\xFF\xFE"))
        return decodeUtf16(QByteArrayView(raw).sliced(2), false);
    if (raw.startsWith("\xFE\xFF"))
        return decodeUtf16(QByteArrayView(raw).sliced(2), true);

    QByteArrayView utf8(raw);
    if (utf8.startsWith("\xEF\xBB\xBF"))
        utf8 = utf8.sliced(3);
    if (auto text = decodeStrictUtf8(utf8))
        return *std::move(text);

    return decodeWindows1252(raw);
}
