// The port setting is free text typed by users. Besides "no crash", every
// answer of textToInt32 is compared with a second reading of the same text
// that leaves the arithmetic to Qt, and successful results must survive being
// written out and read back.

#include "FuzzCheck.h"

#include "common/DossavaError.h"
#include "config/IntegerText.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

struct Reading {
    bool decimal = false;
    // Without a value when the text is not a number in the qint32 range.
    std::optional<qint32> value;
};

bool allDigits(QStringView digits, int base)
{
    if (digits.isEmpty())
        return false;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'0' && u <= u'9')
                        || (base == 16 && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')));
        if (!ok)
            return false;
    }
    return true;
}

// Delphi's StrToInt rules: leading characters up to U+0020 skipped, one
// optional sign, "$", "x", "X", "0x" or "0X" for hexadecimal, then only
// digits of that base.
Reading referenceReading(const QString& text)
{
    QStringView rest(text);
    while (!rest.isEmpty() && rest.front().unicode() <= 0x20)
        rest = rest.sliced(1);
    bool negative = false;
    if (rest.startsWith(u'+') || rest.startsWith(u'-')) {
        negative = rest.front() == u'-';
        rest = rest.sliced(1);
    }
    int base = 10;
    if (rest.startsWith(u'$') || rest.startsWith(u'x') || rest.startsWith(u'X')) {
        base = 16;
        rest = rest.sliced(1);
    } else if (rest.startsWith(u"0x") || rest.startsWith(u"0X")) {
        base = 16;
        rest = rest.sliced(2);
    }

    Reading reading;
    reading.decimal = base == 10;
    if (!allDigits(rest, base))
        return reading;
    while (rest.size() > 1 && rest.front() == u'0')
        rest = rest.sliced(1);
    // Longer than 0x80000000 or 2147483648 can be is out of range anyway,
    // and stays clear of qlonglong overflow in Qt's conversion.
    if (rest.size() > (base == 16 ? 8 : 10))
        return reading;
    bool ok = false;
    const qlonglong magnitude = rest.toLongLong(&ok, base);
    FUZZ_CHECK(ok, "Qt reads a short run of digits");
    const qlonglong value = negative ? -magnitude : magnitude;
    if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max())
        reading.value = static_cast<qint32>(value);
    return reading;
}

std::optional<qint32> convert(const QString& text)
{
    try {
        return textToInt32(text);
    } catch (const DossavaError& error) {
        FUZZ_CHECK(error.userMessage().contains(text), "the error quotes the text as given");
        return std::nullopt;
    }
}

void check(const QString& text)
{
    const std::optional<qint32> result = convert(text);
    const Reading expected = referenceReading(text);
    FUZZ_CHECK(result == expected.value, "textToInt32 agrees with the reference reading");

    FUZZ_CHECK(convert(QStringLiteral(" ") + text) == result, "leading blanks are skipped");
    FUZZ_CHECK(!convert(text + QStringLiteral(" ")), "a trailing blank is never accepted");

    if (!result)
        return;
    const qint32 value = *result;
    const QString decimalForm = QString::number(value);
    FUZZ_CHECK(convert(decimalForm) == value, "decimal re-formatting reads back the same value");
    const QString hexForm = (value < 0 ? QStringLiteral("-$") : QStringLiteral("$"))
                            + QString::number(value < 0 ? -qint64(value) : qint64(value), 16);
    FUZZ_CHECK(convert(hexForm) == value, "hexadecimal re-formatting reads back the same value");

    if (expected.decimal) {
        // The shortest form of a decimal input is the input without blanks,
        // plus sign and leading zeros, which is exactly what QString::number
        // writes, so the two must agree.
        QStringView digits(text);
        while (!digits.isEmpty() && !(digits.front() >= u'0' && digits.front() <= u'9'))
            digits = digits.sliced(1);
        while (digits.size() > 1 && digits.front() == u'0')
            digits = digits.sliced(1);
        const QString shortest = (value < 0 ? QStringLiteral("-") : QString()) + digits.toString();
        FUZZ_CHECK(decimalForm == shortest, "a decimal input round-trips through QString::number");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto* chars = reinterpret_cast<const char*>(data);
    const auto length = static_cast<qsizetype>(size);
    // The same bytes as a UTF-8 file, a Latin-1 file and a UTF-16 file would
    // give them, so that any character, lone surrogates included, is tried.
    check(QString::fromUtf8(chars, length));
    check(QString::fromLatin1(chars, length));
    QString units(length / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < units.size(); ++i)
        units[i] = QChar(char16_t(data[2 * i] | data[2 * i + 1] << 8));
    check(units);
    return 0;
}
