/*
 * Describes the navigator to assistive technology as a tool bar with focusable buttons, although
 * the keyboard focus stays on the bar. install() registers interfaceFor(), through which Qt
 * obtains a BarInterface for the bar and a ButtonInterface for each tool button directly under
 * one. Both derive the focused button from the bar's hasFocus() and markedButton(), so their
 * answers agree.
 */
#include "ui/NavigatorAccessible.h"

#include "ui/DbNavigator.h"

#include <QAccessibleWidget>
#include <QToolButton>

namespace NavigatorAccessible {

namespace {

// A child's index is its DbNavigator::Button value, which child() and indexOfChild() both rely on.
class BarInterface : public QAccessibleWidget {
public:
    explicit BarInterface(DbNavigator* bar) : QAccessibleWidget(bar, QAccessible::ToolBar) {}

    int childCount() const override { return DbNavigator::buttonCount; }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= DbNavigator::buttonCount)
            return nullptr;
        return QAccessible::queryAccessibleInterface(bar()->button(DbNavigator::Button(index)));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int which = 0; which < DbNavigator::buttonCount; ++which)
            if (child && child->object() == bar()->button(DbNavigator::Button(which)))
                return which;
        return -1;
    }

    QAccessibleInterface* focusChild() const override
    {
        // Null while the focus is elsewhere, even though a button is still marked.
        return bar()->hasFocus() ? child(bar()->markedButton()) : nullptr;
    }

private:
    DbNavigator* bar() const { return static_cast<DbNavigator*>(widget()); }
};

// Qt's own button interface would call a button focused only when it has the
// keyboard focus itself, which these never do; the mark stands in for it.
class ButtonInterface : public QAccessibleWidget {
public:
    ButtonInterface(QToolButton* button, DbNavigator* bar) : QAccessibleWidget(button, QAccessible::Button), bar_(bar)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = true;
        state.focused = bar_->hasFocus() && bar_->button(bar_->markedButton()) == widget();
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    // Goes through click(), so a press from assistive technology has the effect of a mouse click,
    // and none on a disabled button; other action names are ignored.
    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction())
            static_cast<QToolButton*>(widget())->click();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    DbNavigator* bar_;
};

QAccessibleInterface* interfaceFor(const QString& className, QObject* object)
{
    if (className == QLatin1String(DbNavigator::staticMetaObject.className()))
        return new BarInterface(static_cast<DbNavigator*>(object));
    // Tool buttons with another parent fall through to null, which leaves them to Qt's usual
    // interface.
    if (className == QLatin1String(QToolButton::staticMetaObject.className()))
        if (auto* bar = qobject_cast<DbNavigator*>(object->parent()))
            return new ButtonInterface(static_cast<QToolButton*>(object), bar);
    return nullptr;
}

}

void install()
{
    // A static is initialised once, so calling install() again does not register a second factory.
    static const bool installed = (QAccessible::installFactory(interfaceFor), true);
    Q_UNUSED(installed);
}

}
