#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// A date and time as the date box shows it: the locale's short date format,
// with four-digit years, then its time with seconds (none at midnight). The
// formats are worked out once, for a caller that shows many dates.
class ShownDateTime {
public:
    explicit ShownDateTime(const QLocale& locale);

    QString text(const QDateTime& value) const;

    static QString dateFormat(const QLocale& locale);
    static QString timeFormat(const QLocale& locale, QLocale::FormatType type = QLocale::LongFormat);

private:
    QLocale locale_;
    QString dateFormat_;
    QString timeFormat_;
};
