#include "ui/DbDateEdit.h"

#include "store/StoreErrors.h"

#include <QRegularExpression>

DbDateEdit::DbDateEdit(DataSource& dataSource, Field& field, EventGuard& guard, QWidget* parent)
    : DbEdit(dataSource, field, guard,
             {[](const Field& shown) { return toText(shown.asDateTime(), QLocale()); },
              [](Field& written, const QString& text) { written.setAsDateTime(fromText(text, QLocale())); }},
             parent)
{
}

QString DbDateEdit::dateFormat(const QLocale& locale)
{
    // Qt reads a two-digit year as 19yy, so an edited 2024 would come back as
    // 1924: years are always shown and read with four digits.
    QString format = locale.dateFormat(QLocale::ShortFormat);
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    return format.replace(twoDigitYear, QStringLiteral("yyyy"));
}

QString DbDateEdit::timeFormat(const QLocale& locale, QLocale::FormatType type)
{
    // The long format has the seconds, the short one not; the time zone name
    // is left out of both.
    QString format = locale.timeFormat(type);
    static const QRegularExpression timeZone(QStringLiteral("\\s*\\(?t+\\)?"));
    return format.remove(timeZone).trimmed();
}

QString DbDateEdit::toText(const QDateTime& value, const QLocale& locale)
{
    if (!value.isValid())
        return QString();
    const QString date = locale.toString(value.date(), dateFormat(locale));
    if (value.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + locale.toString(value.time(), timeFormat(locale));
}

QDateTime DbDateEdit::fromText(const QString& text, const QLocale& locale)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QDateTime();
    const QString date = dateFormat(locale);
    for (const QLocale::FormatType time : {QLocale::LongFormat, QLocale::ShortFormat}) {
        const QDateTime value = locale.toDateTime(trimmed, date + QLatin1Char(' ') + timeFormat(locale, time));
        if (value.isValid())
            return value;
    }
    const QDate day = locale.toDate(trimmed, date);
    if (!day.isValid())
        throw StoreErrors::invalidDateTime(text);
    return QDateTime(day, QTime(0, 0));
}
