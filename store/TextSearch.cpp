#include "store/TextSearch.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// What each UTF-16 code unit becomes, or `dropped`. A table, built once,
// keeps a search of a large catalogue to a lookup per character.
using FoldTable = std::array<char16_t, 0x10000>;
// U+FFFF is no character, so no text needs it kept.
constexpr char16_t dropped = 0xFFFF;

char16_t foldUnit(char16_t unit)
{
    QChar c(unit);
    if (c.isSurrogate())
        return unit;
    if (c.isMark() || unit == dropped)
        return dropped;
    // "Á" decomposes to "A" and a combining acute; keep the base letter.
    while (c.decompositionTag() == QChar::Canonical) {
        const QString parts = c.decomposition();
        if (parts.isEmpty() || parts.front() == c)
            break;
        c = parts.front();
    }
    return c.toCaseFolded().unicode();
}

const FoldTable& foldTable()
{
    static const std::unique_ptr<const FoldTable> table = [] {
        auto built = std::make_unique<FoldTable>();
        for (size_t unit = 0; unit < built->size(); ++unit)
            (*built)[unit] = foldUnit(char16_t(unit));
        return std::unique_ptr<const FoldTable>(std::move(built));
    }();
    return *table;
}

// Folds `text` into itself, dropping the marks.
void foldInPlace(QString& text)
{
    const FoldTable& table = foldTable();
    char16_t* data = reinterpret_cast<char16_t*>(text.data());
    qsizetype kept = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (const char16_t folded = table[data[i]]; folded != dropped)
            data[kept++] = folded;
    text.truncate(kept);
}

// One folded character, as UTF-8, at `out`; returns the end of what was written.
char* appendFolded(char32_t code, const FoldTable& table, char* out)
{
    if (code < 0x10000) {
        code = table[code];
        if (code == dropped)
            return out;
    }
    if (code < 0x80) {
        *out++ = char(code);
    } else if (code < 0x800) {
        *out++ = char(0xC0 | (code >> 6));
        *out++ = char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = char(0xE0 | (code >> 12));
        *out++ = char(0x80 | ((code >> 6) & 0x3F));
        *out++ = char(0x80 | (code & 0x3F));
    } else {
        *out++ = char(0xF0 | (code >> 18));
        *out++ = char(0x80 | ((code >> 12) & 0x3F));
        *out++ = char(0x80 | ((code >> 6) & 0x3F));
        *out++ = char(0x80 | (code & 0x3F));
    }
    return out;
}

// The folded UTF-8 of every two-byte character (U+0080 to U+07FF), where
// the accented Latin letters are: the common case after ASCII, looked up
// without decoding.
struct FoldedBytes {
    char bytes[4];
    int length;
};
using TwoByteTable = std::array<FoldedBytes, 0x800>;

const TwoByteTable& twoByteTable()
{
    static const std::unique_ptr<const TwoByteTable> table = [] {
        auto built = std::make_unique<TwoByteTable>();
        for (char32_t code = 0x80; code < 0x800; ++code) {
            FoldedBytes& entry = (*built)[code];
            entry.length = int(appendFolded(code, foldTable(), entry.bytes) - entry.bytes);
        }
        return std::unique_ptr<const TwoByteTable>(std::move(built));
    }();
    return *table;
}

// The code point of the UTF-8 sequence at `in` and its length in bytes; a
// byte that does not start valid UTF-8 is U+FFFD, as QString::fromUtf8 reads it.
std::pair<char32_t, int> decodeUtf8(const unsigned char* in, const unsigned char* end)
{
    const unsigned char lead = *in;
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    char32_t code = length == 4 ? lead & 0x07 : length == 3 ? lead & 0x0F : lead & 0x1F;
    bool valid = length != 0 && end - in >= length;
    for (int i = 1; valid && i < length; ++i) {
        valid = (in[i] & 0xC0) == 0x80;
        code = (code << 6) | (in[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && code >= smallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    return valid ? std::pair<char32_t, int>{code, length} : std::pair<char32_t, int>{U'\uFFFD', 1};
}

constexpr std::uint64_t everyByte = 0x0101010101010101u;
constexpr std::uint64_t highBits = 0x80 * everyByte;

// Eight ASCII bytes at once with "A" to "Z" made lower case, the only change
// folding makes to ASCII: the high bit of each byte, after the additions,
// tells whether that byte is at least "A" and whether it is past "Z".
std::uint64_t asciiLower(std::uint64_t word)
{
    const std::uint64_t atLeastA = word + (0x80 - 'A') * everyByte;
    const std::uint64_t pastZ = word + (0x7F - 'Z') * everyByte;
    return word | (((atLeastA ^ pastZ) & highBits) >> 2);
}

// Folds UTF-8 into UTF-8 at the start of `out`. Comparing bytes rather than
// UTF-16 halves what a search writes and lets it look for the first byte
// with memchr, which keeps a search of 20,000 entries to a few milliseconds.
std::string_view foldUtf8Into(const QByteArray& utf8, std::string& out)
{
    const FoldTable& table = foldTable();
    const TwoByteTable& twoBytes = twoByteTable();
    // An invalid byte becomes the three bytes of U+FFFD; grown only, so a
    // search allocates once.
    if (out.size() < size_t(utf8.size()) * 3)
        out.resize(size_t(utf8.size()) * 3);
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.constData());
    const auto* const end = in + utf8.size();
    char* next = out.data();
    while (in < end) {
        if (end - in >= 8) {
            // Eight bytes at a time up to the next non-ASCII one. All eight
            // are written, and the ones past it are written over next.
            std::uint64_t word;
            std::memcpy(&word, in, 8);
            const std::uint64_t nonAscii = word & highBits;
            const int ascii = nonAscii ? std::countr_zero(nonAscii) / 8 : 8;
            word = asciiLower(word & ~highBits);
            std::memcpy(next, &word, 8);
            next += ascii;
            in += ascii;
            if (ascii == 8 || in == end)
                continue;
        }
        if (*in < 0x80) {
            *next++ = char(table[*in]);
            ++in;
            continue;
        }
        if (*in >= 0xC2 && *in < 0xE0 && end - in >= 2 && (in[1] & 0xC0) == 0x80) {
            const FoldedBytes& folded = twoBytes[((in[0] & 0x1Fu) << 6) | (in[1] & 0x3Fu)];
            std::memcpy(next, folded.bytes, 4);
            next += folded.length;
            in += 2;
            continue;
        }
        const auto [code, length] = decodeUtf8(in, end);
        next = appendFolded(code, table, next);
        in += length;
    }
    return std::string_view(out.data(), size_t(next - out.data()));
}

}

std::string_view foldUtf8(const QByteArray& utf8, std::string& buffer)
{
    return foldUtf8Into(utf8, buffer);
}

QString foldForSearch(QStringView text)
{
    QString folded = text.toString();
    foldInPlace(folded);
    return folded;
}

TextSearch::TextSearch(const QString& text) : needle_(foldForSearch(text).toStdString()) {}

bool TextSearch::matches(const QByteArray& utf8) const
{
    if (needle_.empty())
        return false;
    return foldUtf8(utf8, scratch_).find(needle_) != std::string_view::npos;
}

int TextSearch::findRow(const std::vector<Record>& rows, std::span<const int> columns, int from,
                        Direction direction) const
{
    const int count = int(rows.size());
    if (needle_.empty() || count == 0)
        return -1;
    const int step = direction == Direction::Forward ? 1 : count - 1;
    const int start = from < 0 ? (direction == Direction::Forward ? count - 1 : 0) : from;
    for (int n = 1, row = (start + step) % count; n <= count; ++n, row = (row + step) % count)
        for (const int column : columns) {
            const CellValue& cell = rows[size_t(row)][size_t(column)];
            if (!cell.isNull && foldUtf8(cell.bytes, scratch_).find(needle_) != std::string_view::npos)
                return row;
        }
    return -1;
}
