#include "ui/FieldDataLink.h"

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

}

FieldDataLink::FieldDataLink(DataSource& dataSource, Field& field, EventGuard& guard, QWidget& control,
                             ControlHooks hooks)
    : QObject(&control), dataSource_(dataSource), field_(field), guard_(guard), control_(control),
      hooks_(std::move(hooks))
{
    connect(&dataSource_, &DataSource::recordChanged, this, &FieldDataLink::reset);
    connect(&dataSource_, &DataSource::stateChanged, this, &FieldDataLink::updateReadOnly);
    connect(&dataSource_, &DataSource::fieldChanged, this, [this](int fieldIndex) {
        if (fieldIndex == field_.fieldIndex())
            reset();
    });
    dataSource_.addPendingEditWriter(this, [this] { commitPendingEdit(); });
}

void FieldDataLink::start()
{
    updateReadOnly();
    reset();
}

void FieldDataLink::updateReadOnly()
{
    hooks_.setReadOnly(!table().isOpen());
}

void FieldDataLink::reset()
{
    modified_ = false;
    reloading_ = true;
    hooks_.showFieldValue();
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
    hooks_.writeTextToField();
    // Writing the field reloads the control with the value as stored.
    modified_ = false;
}

void FieldDataLink::commitOnFocusLoss()
{
    if (!modified_)
        return;
    if (!guard_.run([this] { commitPendingEdit(); }))
        // Taken back once the focus change in progress has finished.
        QTimer::singleShot(0, &control_, [this] { control_.setFocus(Qt::OtherFocusReason); });
}
