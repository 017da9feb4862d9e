/*
 * Ties a line edit to a field through a FieldDataLink, which hears of each user edit and key
 * press.
 */
#include "ui/DbEdit.h"

#include <QKeyEvent>

DbEdit::DbEdit(DataSource& dataSource, Field& field, EventGuard& guard, QWidget* parent)
    : DbEdit(dataSource, field, guard, {}, parent)
{
}

DbEdit::DbEdit(DataSource& dataSource, Field& field, EventGuard& guard, FieldDataLink::Conversion conversion,
               QWidget* parent)
    : QLineEdit(parent), link_(new FieldDataLink(dataSource, field, guard, *this, std::move(conversion)))
{
    // textEdited is not emitted by setText, so showing a value is not taken for typing. The cursor
    // is restored last because setText moves it.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const int cursor = cursorPosition();
        link_->userEdited([this, typed, cursor] {
            setText(typed);
            setCursorPosition(cursor);
        });
    });
}

void DbEdit::keyPressEvent(QKeyEvent* event)
{
    link_->keyAboutToBeHandled(*event);
    QLineEdit::keyPressEvent(event);
}
