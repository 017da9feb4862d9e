#include "ui/ShownDateTime.h"

#include <QRegularExpression>

ShownDateTime::ShownDateTime(const QLocale& locale)
    : locale_(locale), dateFormat_(dateFormat(locale)), timeFormat_(timeFormat(locale))
{
}

QString ShownDateTime::text(const QDateTime& value) const
{
    if (!value.isValid())
        return QString();
    const QString date = locale_.toString(value.date(), dateFormat_);
    if (value.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + locale_.toString(value.time(), timeFormat_);
}

QString ShownDateTime::dateFormat(const QLocale& locale)
{
    // Qt reads a two-digit year as 19yy, so an edited 2024 would come back as
    // 1924: years are always shown and read with four digits.
    QString format = locale.dateFormat(QLocale::ShortFormat);
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    return format.replace(twoDigitYear, QStringLiteral("yyyy"));
}

QString ShownDateTime::timeFormat(const QLocale& locale, QLocale::FormatType type)
{
    // The long format has the seconds, the short one not; the time zone name
    // is left out of both.
    QString format = locale.timeFormat(type);
    static const QRegularExpression timeZone(QStringLiteral("\\s*\\(?t+\\)?"));
    return format.remove(timeZone).trimmed();
}
