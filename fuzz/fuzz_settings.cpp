// Settings files come from users' editors and old Windows installations, so
// the reader must survive any bytes at all. Besides "no crash", this checks
// properties that hold for every input, so that a wrong answer is caught as
// well as a crash.

#include "FuzzCheck.h"

#include "config/ProfileReader.h"
#include "config/ProfileText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

// The original program kept values in a 2048-character buffer with its NUL.
constexpr qsizetype kMaxValueCodePoints = 2047;

// Written out here instead of asking Qt so that the decoder's choice of
// encoding is checked against a second, independent opinion.
bool isStrictUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned low = 0x80, high = 0xBF; // allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // overlong
            if (lead == 0xED)
                high = 0x9F; // UTF-16 surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90; // overlong
            if (lead == 0xF4)
                high = 0x8F; // beyond U+10FFFF
        } else {
            return false;
        }
        if (n - i < length)
            return false;
        if (p[i + 1] < low || p[i + 1] > high)
            return false;
        for (int k = 2; k < length; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return false;
        }
        i += length;
    }
    return true;
}

void checkDecoding(const QByteArray& raw, const QString& text)
{
    const bool littleEndian = raw.startsWith("\xFF\xFE");
    const bool bigEndian = raw.startsWith("\xFE\xFF");
    if (littleEndian || bigEndian) {
        // Every whole code unit after the mark is kept, unchanged, and an odd
        // last byte is dropped.
        const qsizetype units = (raw.size() - 2) / 2;
        FUZZ_CHECK(text.size() == units, "UTF-16 text has one character per code unit");
        for (qsizetype i = 0; i < units; ++i) {
            const auto a = static_cast<unsigned char>(raw[2 + 2 * i]);
            const auto b = static_cast<unsigned char>(raw[3 + 2 * i]);
            const char16_t unit = littleEndian ? char16_t(b << 8 | a) : char16_t(a << 8 | b);
            FUZZ_CHECK(text[i].unicode() == unit, "UTF-16 code units are kept as they are");
        }
        return;
    }

    QByteArrayView afterMark(raw);
    if (afterMark.startsWith("\xEF\xBB\xBF"))
        afterMark = afterMark.sliced(3);
    if (isStrictUtf8(afterMark)) {
        FUZZ_CHECK(text.toUtf8() == afterMark, "valid UTF-8 decodes without loss");
        return;
    }

    // Windows-1252: one character per byte, ASCII and 0xA0-0xFF as in Latin-1.
    FUZZ_CHECK(text.size() == raw.size(), "Windows-1252 text has one character per byte");
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const auto byte = static_cast<unsigned char>(raw[i]);
        const char16_t c = text[i].unicode();
        if (byte < 0x80 || byte >= 0xA0) {
            FUZZ_CHECK(c == byte, "Windows-1252 agrees with Latin-1 outside 0x80-0x9F");
        } else {
            // Every character Windows-1252 puts there lies beyond Latin-1;
            // the five bytes it leaves undefined stay as they are.
            FUZZ_CHECK((c == byte || c > 0xFF) && !QChar::isSurrogate(c),
                       "Windows-1252 0x80-0x9F gives its own characters");
        }
    }
}

qsizetype codePoints(const QString& s)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

// Whether the text has the piece somewhere with a next character (or the
// end, given as nullopt) that passes the test.
template <typename Test>
bool occursFollowedBy(const QString& text, const QString& piece, Test test)
{
    for (qsizetype at = text.indexOf(piece); at >= 0; at = text.indexOf(piece, at + 1)) {
        const qsizetype next = at + piece.size();
        if (test(next < text.size() ? std::optional<QChar>(text[next]) : std::nullopt))
            return true;
        if (piece.isEmpty() && next >= text.size())
            break;
    }
    return false;
}

bool hasOuterBlank(const QString& s)
{
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    return !s.isEmpty() && (blank(s.front()) || blank(s.back()));
}

bool hasLineBreak(const QString& s)
{
    return s.contains(u'\r') || s.contains(u'\n');
}

// Names the reader can never match, whatever the file says: a key is what
// comes before the first "=" of a line that is not a section header, a
// section name what comes before the first "]", both with blanks trimmed.
bool cannotMatch(const QString& section, const QString& key)
{
    return hasLineBreak(section) || hasLineBreak(key) || section.contains(u']')
           || key.contains(u'=') || key.startsWith(u'[') || hasOuterBlank(section)
           || hasOuterBlank(key);
}

// Changes only the case of a name when Qt's case-insensitive comparison
// still takes it as the same name; otherwise gives nothing.
std::optional<QString> sameNameOtherCase(const QString& name, bool upper)
{
    QString other = upper ? name.toUpper() : name.toLower();
    if (other == name || QString::compare(other, name, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return other;
}

void checkLookup(const QString& text, const QString& section, const QString& key, bool deep)
{
    const std::optional<QString> value = findProfileValue(text, section, key);
    if (cannotMatch(section, key))
        FUZZ_CHECK(!value, "a name that no line can hold is never found");
    if (value) {
        FUZZ_CHECK(codePoints(*value) <= kMaxValueCodePoints, "values are cut to 2047 code points");
        FUZZ_CHECK(!hasLineBreak(*value), "a value never reaches into the next line");
        FUZZ_CHECK(text.contains(*value), "a value is a piece of the text");
        // A value is cut only when longer than the limit, so a shorter one
        // ends where its line ends, before trailing blanks or a closing quote.
        if (codePoints(*value) < kMaxValueCodePoints) {
            FUZZ_CHECK(occursFollowedBy(text, *value,
                                        [](std::optional<QChar> c) {
                                            return !c || *c == u' ' || *c == u'\t' || *c == u'\r'
                                                   || *c == u'\n' || *c == u'"' || *c == u'\'';
                                        }),
                       "a value shorter than the limit is the whole value");
        }
        // A cut keeps a surrogate pair whole or drops it whole.
        if (!value->isEmpty() && value->back().isHighSurrogate()) {
            FUZZ_CHECK(occursFollowedBy(text, *value,
                                        [](std::optional<QChar> c) {
                                            return !c || !c->isLowSurrogate();
                                        }),
                       "a cut never splits a surrogate pair");
        }
    }
    if (!deep)
        return;

    for (const bool upper : {true, false}) {
        if (const auto otherSection = sameNameOtherCase(section, upper))
            FUZZ_CHECK(findProfileValue(text, *otherSection, key) == value,
                       "section names ignore case");
        if (const auto otherKey = sameNameOtherCase(key, upper))
            FUZZ_CHECK(findProfileValue(text, section, *otherKey) == value, "keys ignore case");
    }
    // Empty lines around the text must not shift which line is read.
    FUZZ_CHECK(findProfileValue(QStringLiteral("\n") + text, section, key) == value,
               "a leading empty line changes nothing");
    FUZZ_CHECK(findProfileValue(text + QStringLiteral("\r\n"), section, key) == value,
               "a final line break changes nothing");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = decodeProfileText(raw);
    checkDecoding(raw, text);

    // What the program reads: the connection settings.
    const QString bd = QStringLiteral("BD");
    for (const QString& key : {QStringLiteral("Servidor"), QStringLiteral("Puerto"),
                               QStringLiteral("Cat\u00E1logo"), QStringLiteral("Usuario"),
                               QStringLiteral("Contrase\u00F1a")})
        checkLookup(text, bd, key, true);

    // Names that sit on the edges of the parsing rules.
    const QString nul(QChar(u'\0'));
    const struct {
        QString section;
        QString key;
    } odd[] = {
        {bd, QString()},
        {QString(), QStringLiteral("Servidor")},
        {QString(), QString()},
        {bd, QStringLiteral(" Puerto")},
        {bd, QStringLiteral("Puerto\t")},
        {bd, QStringLiteral("Pu=erto")},
        {bd, QStringLiteral("[BD]")},
        {bd, QStringLiteral("Pu\nerto")},
        {QStringLiteral("BD]"), QStringLiteral("Puerto")},
        {QStringLiteral("[BD"), QStringLiteral("Puerto")},
        {QStringLiteral(" BD"), QStringLiteral("Puerto")},
        {QStringLiteral("B\rD"), QStringLiteral("Puerto")},
        {QStringLiteral("bd"), QStringLiteral("PUERTO")},
        {QStringLiteral("B D"), QStringLiteral("Pu erto")},
        {nul, nul},
        {QStringLiteral("BD") + nul, QStringLiteral("Puerto") + nul},
        {QStringLiteral("\u0130"), QStringLiteral("\u0131")},
        {QStringLiteral("\u00DF"), QStringLiteral("SS")},
        {QStringLiteral("\U0001F600"), QStringLiteral("\U0001F600")},
        {QStringLiteral("\uFEFF") + bd, QStringLiteral("\uFEFFPuerto")},
        {QString(u'\xD83D'), QString(u'\xDE00')},
        {QString(300, u'S'), QString(300, u'K')},
    };
    for (const auto& name : odd)
        checkLookup(text, name.section, name.key, false);
    return 0;
}
