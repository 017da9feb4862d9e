/*
 * Rewrites the line breaks of edited text in one style, chosen from the stored text.
 */
#include "ui/MemoLineBreaks.h"

QString withStoredLineBreaks(const QString& editedText, const QString& storedText)
{
    // Stored text that mixes both, such as "a\r\nb\nc", counts as CR LF.
    const bool bareLineFeeds = !storedText.contains(QLatin1String("\r\n")) && storedText.contains(QLatin1Char('\n'));
    const QString lineBreak = bareLineFeeds ? QStringLiteral("\n") : QStringLiteral("\r\n");
    QString result;
    result.reserve(editedText.size() + editedText.count(QLatin1Char('\n')));
    for (const QChar c : editedText) {
        if (c == QLatin1Char('\n') || c == QChar::LineSeparator)
            result += lineBreak;
        else
            result += c;
    }
    return result;
}
