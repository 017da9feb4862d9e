/*
 * Walks the text once, line by line, remembering only whether the current line lies in the wanted
 * section. The first matching key there ends the search, so a repeated key further down has no
 * effect.
 */
#include "config/ProfileReader.h"

#include "common/Blanks.h"
#include "common/CodePoints.h"

#include <QStringView>

namespace {

// The original read values into a 2048-character buffer, one of which held
// the terminating NUL.
constexpr qsizetype kMaxValueCodePoints = 2047;

QStringView withoutEnclosingQuotes(QStringView value)
{
    // The size check keeps a lone quote from counting as both ends. One pair at most is removed,
    // and only when both marks are the same.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<QString> findProfileValue(const QString& text, const QString& section,
                                        const QString& key)
{
    const QStringView all(text);
    bool inWantedSection = false;
    qsizetype pos = 0;
    while (pos < all.size()) {
        qsizetype end = pos;
        while (end < all.size() && all[end] != u'\r' && all[end] != u'\n')
            ++end;
        const QStringView line = trimBlanks(all.sliced(pos, end - pos));
        pos = end;
        // CR LF counts as one line break; a CR or an LF alone also ends a line.
        if (pos < all.size())
            pos += (all[pos] == u'\r' && pos + 1 < all.size() && all[pos + 1] == u'\n') ? 2 : 1;

        if (line.startsWith(u'[')) {
            // Windows stops at the first section of the requested name; a
            // later one with the same name is never consulted.
            if (inWantedSection)
                return std::nullopt;
            QStringView name = line.sliced(1);
            // A header without "]" is accepted, with the rest of the line as its name.
            if (const qsizetype close = name.indexOf(u']'); close >= 0)
                name = name.first(close);
            inWantedSection = sameName(trimBlanks(name), section);
            continue;
        }
        if (!inWantedSection)
            continue;

        // The first "=" splits the line, so "Clave=a=b" gives "a=b". A line such as ";Clave=x" has
        // the name ";Clave" and does not match.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || !sameName(trimBlanks(line.first(equals)), key))
            continue;
        // Blanks go before the quotes do, so those inside quotes survive.
        return leftCodePoints(withoutEnclosingQuotes(trimBlanks(line.sliced(equals + 1))),
                              kMaxValueCodePoints)
            .toString();
    }
    return std::nullopt;
}
