#include "ui/DbEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

DbEdit::DbEdit(DataSource& dataSource, Field& field, EventGuard& guard, QWidget* parent)
    : QLineEdit(parent)
{
    link_ = new FieldDataLink(dataSource, field, guard, *this,
                              {[this, &field] { setText(textFromField(field)); },
                               [this, &field] { writeTextToField(field, text()); },
                               [this](bool readOnly) { setReadOnly(readOnly); }});
    connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const int cursor = cursorPosition();
        link_->userEdited([this, typed, cursor] {
            setText(typed);
            setCursorPosition(cursor);
        });
    });
    link_->start();
}

QString DbEdit::textFromField(const Field& field) const
{
    return field.asString();
}

void DbEdit::writeTextToField(Field& field, const QString& text) const
{
    field.setAsString(text);
}

void DbEdit::keyPressEvent(QKeyEvent* event)
{
    link_->keyAboutToBeHandled(*event);
    QLineEdit::keyPressEvent(event);
}

void DbEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Only a move to another control of the window counts, not a dialog or
    // another application taking the focus.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        link_->commitOnFocusLoss();
}
