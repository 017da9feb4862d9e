#pragma once

#include "ui/DbEdit.h"

#include <QLocale>

// The date box: shows a date and time in the locale's short date format
// followed by its time with seconds, and reads typed text back the same way,
// or with the time left out or given without seconds.
class DbDateEdit : public DbEdit {
    Q_OBJECT

public:
    DbDateEdit(DataSource& dataSource, Field& field, EventGuard& guard, QWidget* parent = nullptr);

    static QString dateFormat(const QLocale& locale);
    static QString timeFormat(const QLocale& locale, QLocale::FormatType type = QLocale::LongFormat);
    static QString toText(const QDateTime& value, const QLocale& locale);
    // An invalid QDateTime for empty text; raises for text that is no date.
    static QDateTime fromText(const QString& text, const QLocale& locale);
};
