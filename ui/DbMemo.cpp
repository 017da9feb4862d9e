#include "ui/DbMemo.h"

#include "ui/MemoLineBreaks.h"

#include <QKeyEvent>
#include <QScrollBar>

DbMemo::DbMemo(DataSource& dataSource, Field& field, EventGuard& guard, QWidget* parent)
    : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    link_ = new FieldDataLink(dataSource, field, guard, *this,
                              {[this, &field] { showFieldText(field); },
                               [this, &field] { writeFieldText(field); },
                               [this](bool readOnly) { setReadOnly(readOnly); }});
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (showing_)
            return;
        const QString typed = toPlainText();
        const int cursor = textCursor().position();
        link_->userEdited([this, typed, cursor] {
            showText(typed);
            QTextCursor restored = textCursor();
            restored.setPosition(cursor);
            setTextCursor(restored);
        });
    });
    link_->start();
}

void DbMemo::showText(const QString& text)
{
    showing_ = true;
    setPlainText(text);
    showing_ = false;
}

void DbMemo::showFieldText(const Field& field)
{
    showText(field.asString());
    shownFieldText_ = toPlainText();
}

void DbMemo::writeFieldText(Field& field)
{
    // Showing a value evens out its line breaks; text the user brought back
    // to what was shown must not rewrite the stored bytes on that account.
    const QString text = toPlainText();
    if (text == shownFieldText_)
        return;
    field.setAsString(withStoredLineBreaks(text, field.asString()));
}

bool DbMemo::event(QEvent* event)
{
    // Esc belongs to the memo, not to the window's close shortcut.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void DbMemo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        link_->reset();
        return;
    }
    link_->keyAboutToBeHandled(*event);
    QPlainTextEdit::keyPressEvent(event);
}

void DbMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        link_->commitOnFocusLoss();
}
