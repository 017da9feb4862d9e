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
                              {.toField = [this](Field& written, const QString& text) { writeFieldText(written, text); }});
    // The link ignores the changes it makes itself: showing the field's value
    // and putting the user's text back.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        const QString typed = toPlainText();
        const int cursor = textCursor().position();
        link_->userEdited([this, typed, cursor] {
            setPlainText(typed);
            QTextCursor restored = textCursor();
            restored.setPosition(cursor);
            setTextCursor(restored);
        });
    });
}

void DbMemo::writeFieldText(Field& field, const QString& text) const
{
    // Showing a value evens out its line breaks; text the user brought back
    // to what was shown must not rewrite the stored bytes on that account.
    if (text == link_->shownText())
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
