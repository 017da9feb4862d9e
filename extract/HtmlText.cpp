/*
 * Turns an HTML page into plain text. The bytes are decoded first, by byte order mark, declared
 * charset or their own look, and one forward pass then copies characters, drops markup and
 * resolves references. The reader's methods share the position, the output and the name of the
 * hidden element being skipped, if there is one. Each step has to move the position forward, or
 * the pass would not end.
 */
#include "extract/HtmlText.h"

#include "common/TextEncodings.h"
#include "extract/PlainText.h"

#include <QLatin1StringView>
#include <QRegularExpression>

#include <array>

namespace {

// The names of U+00A0 to U+00FF, in order, as HTML 4 gave them.
constexpr std::array<const char*, 96> latin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

struct NamedCharacter {
    const char* name;
    // A single UTF-16 unit, so a character above U+FFFF does not fit in this table.
    char16_t character;
};

// The others that Spanish and English pages use.
constexpr std::array<NamedCharacter, 23> otherNames = {{
    {"amp", u'&'},       {"lt", u'<'},          {"gt", u'>'},          {"quot", u'"'},      {"apos", u'\''},
    {"euro", u'\u20AC'}, {"ndash", u'\u2013'},  {"mdash", u'\u2014'},  {"lsquo", u'\u2018'}, {"rsquo", u'\u2019'},
    {"sbquo", u'\u201A'}, {"ldquo", u'\u201C'}, {"rdquo", u'\u201D'},  {"bdquo", u'\u201E'}, {"hellip", u'\u2026'},
    {"bull", u'\u2022'}, {"trade", u'\u2122'},  {"OElig", u'\u0152'},  {"oelig", u'\u0153'}, {"Scaron", u'\u0160'},
    {"scaron", u'\u0161'}, {"thinsp", u'\u2009'}, {"ensp", u'\u2002'},
}};

// Elements whose content is no text a reader sees.
bool isHiddenContent(QStringView tag)
{
    for (const char* name : {"script", "style", "template", "noscript"})
        if (tag.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Elements that start or end a line of their own.
bool breaksLine(QStringView tag)
{
    // readMarkup asks for opening and closing tags alike, so "<p>a</p>" gives a line break on each
    // side of the "a".
    static const char* const blocks[] = {
        "p",  "br", "div", "li",  "tr",  "h1",    "h2",      "h3",     "h4",     "h5",      "h6",     "ul",
        "ol", "dl", "dt",  "dd",  "pre", "table", "section", "article", "header", "footer", "blockquote",
        "hr", "title", "address", "aside", "nav", "main", "figure", "figcaption", "form", "fieldset", "legend",
    };
    for (const char* name : blocks)
        if (tag.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isCell(QStringView tag)
{
    // Cells are set apart by tabs and not by line breaks, so a table row stays on one line:
    // "<td>a</td><td>b</td>" gives a tab, "a", two tabs, "b" and a tab.
    return tag.compare(QLatin1StringView("td"), Qt::CaseInsensitive) == 0 ||
           tag.compare(QLatin1StringView("th"), Qt::CaseInsensitive) == 0;
}

// The charset a page declares in its first kilobytes, lower case; empty for none.
QString declaredCharset(QByteArrayView bytes)
{
    // Matches both <meta charset="utf-8"> and the older form with "text/html; charset=utf-8"
    // inside the content attribute, since anything but ">" may stand before the word.
    static const QRegularExpression charset(QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_:.-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Latin-1 gives one character per byte and cannot fail, so the ASCII of the tag can be
    // searched before the real encoding is known.
    const QString head = QString::fromLatin1(bytes.first(std::min<qsizetype>(bytes.size(), 4096)));
    const QRegularExpressionMatch match = charset.match(head);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

QString decodeHtml(QByteArrayView bytes)
{
    // A byte order mark wins over whatever charset the page declares.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xEF\xBB\xBF"))
        return decodeTextFile(bytes);
    const QString charset = declaredCharset(bytes);
    // fromUtf8 puts a replacement character where a sequence is invalid, so a few bad bytes do not
    // change how the rest of a page declared UTF-8 is read.
    if (charset == QLatin1StringView("utf-8") || charset == QLatin1StringView("utf8"))
        return QString::fromUtf8(bytes);
    // Browsers read a page declared Latin-1 as Windows-1252.
    if (charset == QLatin1StringView("windows-1252") || charset == QLatin1StringView("iso-8859-1") ||
        charset == QLatin1StringView("latin1") || charset == QLatin1StringView("us-ascii"))
        return decodeWindows1252(bytes);
    // With no charset declared, or one not handled above, the bytes themselves decide.
    return decodeTextFile(bytes);
}

QString codePointText(uint value)
{
    // Zero, surrogates and values beyond Unicode are no characters. The result is still not empty,
    // so readReference consumes the reference instead of leaving it as text.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return QString(QChar::ReplacementCharacter);
    // References to 0x80-0x9F mean Windows-1252, as browsers read them.
    if (value >= 0x80 && value <= 0x9F) {
        // "&#128;" is 0x80, which gives the euro sign.
        const char byte = char(value);
        return decodeWindows1252(QByteArrayView(&byte, 1));
    }
    // fromUcs4 writes a surrogate pair for values above U+FFFF, which one QChar could not hold.
    const char32_t character = value;
    return QString::fromUcs4(&character, 1);
}

// Reads one page, from start to end. It keeps state between steps, so each page needs a reader of
// its own.
class HtmlReader {
public:
    explicit HtmlReader(const QString& source) : source_(source) {}

    QString text()
    {
        while (at_ < source_.size()) {
            const QChar c = source_[at_];
            // Markup is recognised inside hidden elements too; otherwise their end tag would go
            // unnoticed.
            if (c == u'<' && startsMarkup())
                readMarkup();
            else if (c == u'&')
                readReference();
            else
                append(c), ++at_;
        }
        return out_;
    }

private:
    void append(QChar c)
    {
        // Hidden characters still pass through here and are dropped, while the caller moves the
        // position as usual.
        if (hiddenUntil_.isEmpty())
            out_ += c;
    }

    void append(const QString& text)
    {
        if (hiddenUntil_.isEmpty())
            out_ += text;
    }

    // "<" starts a tag, a comment or a declaration only when a name, "/",
    // "!" or "?" follows; "a < b" is text.
    bool startsMarkup() const
    {
        // A "<" as the very last character is text.
        if (at_ + 1 >= source_.size())
            return false;
        const QChar next = source_[at_ + 1];
        return next.isLetter() || next == u'/' || next == u'!' || next == u'?';
    }

    void readMarkup()
    {
        // Comments come before tags because they may contain ">": in "<!-- a > b -->" a tag search
        // would stop too early and leave " b -->" as text.
        if (QStringView(source_).sliced(at_).startsWith(QLatin1StringView("<!--"))) {
            const qsizetype end = source_.indexOf(QLatin1StringView("-->"), at_ + 4);
            // A comment that is never closed takes the rest of the page with it.
            at_ = end < 0 ? source_.size() : end + 3;
            return;
        }
        const qsizetype end = source_.indexOf(u'>', at_ + 1);
        // A tag cut off by the end of the page is dropped, not shown as text.
        if (end < 0) {
            at_ = source_.size();
            return;
        }
        const QStringView inside = QStringView(source_).sliced(at_ + 1, end - at_ - 1);
        // The position moves past the tag before any of the returns below.
        at_ = end + 1;
        const bool closing = inside.startsWith(u'/');
        const QStringView rest = closing ? inside.sliced(1) : inside;
        qsizetype nameEnd = 0;
        // Stops at the first character that cannot be in a name, so "br/" gives "br". Hyphen and
        // colon belong to the name, which keeps "nav-bar" from being taken for "nav". A
        // declaration such as "!DOCTYPE html" gives an empty name, which matches no element.
        while (nameEnd < rest.size() && (rest[nameEnd].isLetterOrNumber() || rest[nameEnd] == u'-' || rest[nameEnd] == u':'))
            ++nameEnd;
        const QStringView name = rest.first(nameEnd);
        // While content is hidden, only the closing tag of the element that hid it counts; other
        // tags add neither line breaks nor tabs.
        if (!hiddenUntil_.isEmpty()) {
            if (closing && name.compare(hiddenUntil_, Qt::CaseInsensitive) == 0)
                hiddenUntil_.clear();
            return;
        }
        // "<script/>" is complete in itself, as XHTML writes it; hiding from there would wait for
        // an end tag that does not come.
        if (!closing && isHiddenContent(name) && !inside.endsWith(u'/')) {
            hiddenUntil_ = name.toString();
            return;
        }
        // Written straight to the output, since the return above ensures that nothing is hidden
        // here.
        if (breaksLine(name))
            out_ += u'\n';
        else if (isCell(name))
            out_ += u'\t';
    }

    void readReference()
    {
        // The longest reference is a few characters; anything longer is text.
        const qsizetype end = source_.indexOf(u';', at_ + 1);
        // Without a ";" the search gives -1 and the first test fails, as it does for "&;". The
        // limit leaves room for 11 characters between the marks; "#x10FFFF" takes 8.
        if (end > at_ + 1 && end - at_ <= 12) {
            const QString resolved = resolveCharacterReference(QStringView(source_).sliced(at_ + 1, end - at_ - 1));
            if (!resolved.isEmpty()) {
                append(resolved);
                at_ = end + 1;
                return;
            }
        }
        // Only the "&" is taken as text and reading goes on right after it, so in "&x&amp;" the
        // second reference is still resolved and the result is "&x&".
        append(source_[at_]);
        ++at_;
    }

    // Held by reference: the string must outlive the reader.
    const QString& source_;
    qsizetype at_ = 0;
    QString out_;
    // Inside a script or style: the element whose end shows text again.
    QString hiddenUntil_;
};

}

QString resolveCharacterReference(QStringView reference)
{
    if (reference.startsWith(u'#')) {
        bool ok = false;
        const bool hex = reference.size() > 1 && (reference[1] == u'x' || reference[1] == u'X');
        // No digits, a wrong digit or a number too large for uint leaves ok false, and the empty
        // result tells readReference to keep the text as written.
        const uint value = reference.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        return ok ? codePointText(value) : QString();
    }
    // The place in the table gives the character: "eacute" is at index 73, and 0xA0 + 73 is 0xE9,
    // "é". The comparison minds letter case, because "Eacute" is another character.
    for (size_t i = 0; i < latin1Names.size(); ++i)
        if (reference == QLatin1StringView(latin1Names[i]))
            return QString(QChar(char16_t(0xA0 + i)));
    for (const NamedCharacter& named : otherNames)
        if (reference == QLatin1StringView(named.name))
            return QString(QChar(named.character));
    return {};
}

QString htmlText(QByteArrayView bytes)
{
    // Kept in a variable because the reader only refers to it while text() runs.
    const QString source = decodeHtml(bytes);
    return HtmlReader(source).text();
}
