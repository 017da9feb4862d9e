/*
 * Turns a date field's value into the box's text and typed text back into a value; the constructor
 * hands both conversions to the base box.
 */
#include "ui/DbDateEdit.h"

#include "ui/ShownDateTime.h"
#include "ui/UiTexts.h"

// QLocale() is built inside each conversion, so a changed default locale counts from the next one.
DbDateEdit::DbDateEdit(DataSource& dataSource, Field& field, EventGuard& guard, QWidget* parent)
    : DbEdit(dataSource, field, guard,
             {[](const Field& shown) { return toText(shown.asDateTime(), QLocale()); },
              [](Field& written, const QString& text) { written.setAsDateTime(fromText(text, QLocale())); }},
             parent)
{
}

QString DbDateEdit::dateFormat(const QLocale& locale)
{
    return ShownDateTime::dateFormat(locale);
}

QString DbDateEdit::timeFormat(const QLocale& locale, QLocale::FormatType type)
{
    return ShownDateTime::timeFormat(locale, type);
}

QString DbDateEdit::toText(const QDateTime& value, const QLocale& locale)
{
    return ShownDateTime(locale).text(value);
}

QDateTime DbDateEdit::fromText(const QString& text, const QLocale& locale)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QDateTime();
    const QString date = dateFormat(locale);
    // The whole text must match a format, so a time typed without seconds fails the first pass and
    // is read by the second.
    for (const QLocale::FormatType time : {QLocale::LongFormat, QLocale::ShortFormat}) {
        const QDateTime value = locale.toDateTime(trimmed, date + QLatin1Char(' ') + timeFormat(locale, time));
        if (value.isValid())
            return value;
    }
    // Reached when neither time format matched: a date alone becomes midnight of that day.
    const QDate day = locale.toDate(trimmed, date);
    if (!day.isValid())
        throw UiTexts::invalidDateTime(text);
    return QDateTime(day, QTime(0, 0));
}
