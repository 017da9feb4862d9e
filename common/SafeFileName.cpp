#include "common/SafeFileName.h"

#include "common/AttachmentFile.h"

namespace {

constexpr qsizetype maxNameBytes = 255;
// Longer "extensions" are a dot in an ordinary name, and are cut with it.
constexpr qsizetype maxExtensionBytes = 32;

bool isRefused(QChar c)
{
    // C0 and C1 controls, DEL, and both separators a stored path may use.
    return c.category() == QChar::Other_Control || c == u'/' || c == u'\\';
}

QString withoutRefused(const QString& name)
{
    QString kept;
    kept.reserve(name.size());
    for (QChar c : name)
        if (!isRefused(c))
            kept += c;
    return kept.trimmed();
}

qsizetype utf8Size(QStringView text)
{
    return text.toUtf8().size();
}

// `text` cut to at most `bytes` of UTF-8, never between the halves of a
// surrogate pair.
QString cutToBytes(QString text, qsizetype bytes)
{
    while (utf8Size(text) > bytes) {
        text.chop(1);
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

qsizetype extensionStart(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || dot == name.size() - 1 || utf8Size(QStringView(name).mid(dot)) > maxExtensionBytes)
        return name.size();
    return dot;
}

QString withoutLeadingDots(QString text)
{
    while (!text.isEmpty() && (text.front() == u'.' || text.front().isSpace()))
        text.remove(0, 1);
    return text;
}

}

QString safeFileName(const QString& storedPath)
{
    const QString name = withoutRefused(AttachmentFile::fileNamePart(storedPath));
    const qsizetype split = extensionStart(name);
    const QString extension = name.mid(split);
    QString stem = withoutLeadingDots(name.left(split));
    if (stem.isEmpty())
        stem = QStringLiteral("documento");
    return cutToBytes(stem, maxNameBytes - utf8Size(extension)) + extension;
}

QString numberedFileName(const QString& safeName, int number)
{
    const qsizetype split = extensionStart(safeName);
    const QString extension = safeName.mid(split);
    const QString suffix = QStringLiteral(" (%1)").arg(number) + extension;
    return cutToBytes(safeName.left(split), maxNameBytes - utf8Size(suffix)) + suffix;
}
