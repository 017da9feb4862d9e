#include "config/IntegerText.h"

#include "config/ConfigErrors.h"

namespace {

// Only ASCII digits count: QChar::digitValue would also accept other scripts'
// digits, which Delphi rejects.
int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (base == 16 && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

qint32 textToInt32(const QString& text)
{
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && text[i].unicode() <= 0x20)
        ++i;

    bool negative = false;
    if (i < size && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }

    int base = 10;
    if (i < size && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        i += 1;
    } else if (i + 1 < size && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }

    if (i == size)
        throw ConfigErrors::notAnInteger(text);

    // The magnitude is checked after every digit, so a long run of digits
    // can never wrap around into a value that looks valid.
    const quint64 limit = negative ? quint64(1) << 31 : (quint64(1) << 31) - 1;
    quint64 magnitude = 0;
    for (; i < size; ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            throw ConfigErrors::notAnInteger(text);
        magnitude = magnitude * quint64(base) + quint64(digit);
        if (magnitude > limit)
            throw ConfigErrors::notAnInteger(text);
    }
    return static_cast<qint32>(negative ? -static_cast<qint64>(magnitude)
                                        : static_cast<qint64>(magnitude));
}

quint16 textToPort(const QString& text)
{
    const qint32 value = textToInt32(text);
    if (value < 0 || value > 65535)
        throw ConfigErrors::notAPort(text);
    return quint16(value);
}
