#include "extract/PlainText.h"

#include "common/TextEncodings.h"

namespace {

// The start that tells how a file is written; text files are the same
// throughout.
constexpr qsizetype sniffedBytes = 64 * 1024;

bool isControl(char16_t c)
{
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1b;
}

// UTF-16 without a mark, in the given byte order: most code units have a
// zero high byte (Latin text), and no unit is NUL.
bool looksLikeUtf16(QByteArrayView bytes, bool bigEndian)
{
    const qsizetype units = std::min(bytes.size(), sniffedBytes) / 2;
    if (units < 2)
        return false;
    qsizetype zeroHigh = 0;
    qsizetype controls = 0;
    for (qsizetype i = 0; i < units; ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        const char16_t unit = char16_t(bigEndian ? (first << 8 | second) : (second << 8 | first));
        if (unit == 0)
            return false;
        if ((bigEndian ? first : second) == 0)
            ++zeroHigh;
        if (isControl(unit))
            ++controls;
    }
    return zeroHigh * 10 >= units * 7 && controls * 100 <= units;
}

}

bool looksLikeText(QByteArrayView bytes)
{
    bytes = bytes.first(std::min(bytes.size(), sniffedBytes));
    qsizetype controls = 0;
    for (char byte : bytes) {
        if (byte == 0)
            return false;
        if (isControl(static_cast<unsigned char>(byte)))
            ++controls;
    }
    return controls * 100 <= bytes.size();
}

TextEncoding textEncodingOf(QByteArrayView bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return TextEncoding::Utf16LittleEndian;
    if (bytes.startsWith("\xFE\xFF"))
        return TextEncoding::Utf16BigEndian;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return TextEncoding::Utf8;
    if (looksLikeUtf16(bytes, false))
        return TextEncoding::Utf16LittleEndian;
    if (looksLikeUtf16(bytes, true))
        return TextEncoding::Utf16BigEndian;
    if (!looksLikeText(bytes))
        return TextEncoding::NotText;
    // A multi-byte character may be cut where the sniffed part ends.
    QByteArrayView head = bytes.first(std::min(bytes.size(), sniffedBytes));
    for (int drop = 0; drop < 4 && !head.isEmpty(); ++drop) {
        if (decodeStrictUtf8(head))
            return TextEncoding::Utf8;
        if (head.size() == bytes.size())
            break;
        head.chop(1);
    }
    return TextEncoding::Windows1252;
}

QString decodeTextFile(QByteArrayView bytes)
{
    const bool marked = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    switch (textEncodingOf(bytes)) {
    case TextEncoding::Utf16LittleEndian:
        return decodeUtf16(marked ? bytes.sliced(2) : bytes, false);
    case TextEncoding::Utf16BigEndian:
        return decodeUtf16(marked ? bytes.sliced(2) : bytes, true);
    case TextEncoding::Utf8: {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes = bytes.sliced(3);
        // Valid at the start, and read as it comes after: a stray byte
        // further on becomes a replacement character, not a lost file.
        return QString::fromUtf8(bytes);
    }
    case TextEncoding::Windows1252:
    case TextEncoding::NotText:
        break;
    }
    return decodeWindows1252(bytes);
}
