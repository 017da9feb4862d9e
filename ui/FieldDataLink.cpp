#include "ui/FieldDataLink.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace {

bool deletesCutsOrPastes(const QKeyEvent& event)
{
    for (const QKeySequence::StandardKey key : {QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Delete,
                                                QKeySequence::Backspace, QKeySequence::DeleteStartOfWord,
                                                QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine})
        if (event.matches(key))
            return true;
    return event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete;
}

// Only a move to another control of the window counts, not a dialog or
// another application taking the focus, nor a context menu opening.
bool movesToAnotherControl(const QFocusEvent& event)
{
    return event.reason() != Qt::ActiveWindowFocusReason && event.reason() != Qt::PopupFocusReason;
}

}

FieldDataLink::FieldDataLink(DataSource& dataSource, Field& field, EventGuard& guard, QWidget& control,
                             Conversion conversion)
    : Link(&control), dataSource_(dataSource), field_(field), guard_(guard), control_(control),
      conversion_(std::move(conversion)), textProperty_(control.metaObject()->userProperty()),
      readOnlyProperty_(control.metaObject()->property(control.metaObject()->indexOfProperty("readOnly")))
{
    Q_ASSERT(textProperty_.isWritable() && readOnlyProperty_.isWritable());
    connect(&dataSource_, &DataSource::recordChanged, this, &FieldDataLink::reset);
    connect(&dataSource_, &DataSource::stateChanged, this, &FieldDataLink::updateReadOnly);
    connect(&dataSource_, &DataSource::fieldChanged, this, [this](int fieldIndex) {
        if (fieldIndex == field_.fieldIndex())
            reset();
    });
    dataSource_.addLink(*this);
    control_.installEventFilter(this);
    updateReadOnly();
    reset();
}

void FieldDataLink::updateReadOnly()
{
    readOnlyProperty_.write(&control_, !table().isOpen());
}

void FieldDataLink::reset()
{
    modified_ = false;
    reloading_ = true;
    textProperty_.write(&control_, conversion_.toText(field_));
    shownText_ = textProperty_.read(&control_).toString();
    reloading_ = false;
}

void FieldDataLink::userEdited(const std::function<void()>& restoreUserText)
{
    if (reloading_ || modified_)
        return;
    const bool editing = guard_.run([this] { table().edit(); });
    if (!editing || !table().isEditing()) {
        reset();
        return;
    }
    reloading_ = true;
    restoreUserText();
    reloading_ = false;
    modified_ = true;
}

void FieldDataLink::keyAboutToBeHandled(const QKeyEvent& event)
{
    // A closed table leaves the control read-only, and the key does nothing.
    if (!table().isOpen() || table().isEditing() || !deletesCutsOrPastes(event))
        return;
    guard_.run([this] { table().edit(); });
}

void FieldDataLink::commitPendingEdit()
{
    if (!modified_)
        return;
    conversion_.toField(field_, textProperty_.read(&control_).toString());
    // Writing the field reloads the control with the value as stored.
    modified_ = false;
}

bool FieldDataLink::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &control_ || event->type() != QEvent::FocusOut)
        return false;
    // The control finishes its own focus-out first, as it did before any
    // error box for the pending text is shown.
    watched->event(event);
    if (movesToAnotherControl(*static_cast<QFocusEvent*>(event)))
        commitOnFocusLoss();
    return true;
}

void FieldDataLink::commitOnFocusLoss()
{
    if (!modified_)
        return;
    if (!guard_.run([this] { commitPendingEdit(); }))
        // Taken back once the focus change in progress has finished.
        QTimer::singleShot(0, &control_, [this] { control_.setFocus(Qt::OtherFocusReason); });
}
