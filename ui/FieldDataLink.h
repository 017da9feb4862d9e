#pragma once

#include "store/DataSource.h"
#include "ui/EventGuard.h"

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

// What every data-aware control does the same way: it shows its field's
// value after each change the data source reports, asks the table to edit
// before the user's first change, and writes its pending text into the field
// when the table asks or the control loses the focus.
class FieldDataLink : public QObject {
    Q_OBJECT

public:
    struct ControlHooks {
        std::function<void()> showFieldValue;
        std::function<void()> writeTextToField;
        std::function<void(bool)> setReadOnly;
    };

    FieldDataLink(DataSource& dataSource, Field& field, EventGuard& guard, QWidget& control, ControlHooks hooks);

    // Shows the current state; the control calls it once it is fully built.
    void start();

    Field& field() const { return field_; }
    DocumentTable& table() const { return dataSource_.table(); }
    bool isModified() const { return modified_; }

    // Drops any pending text and shows the field's value again.
    void reset();
    // To call right after the user changed the control's text. The table may
    // start a new record and so reload the control: `restoreUserText` puts
    // the user's text back afterwards.
    void userEdited(const std::function<void()>& restoreUserText);
    // To call before the control handles a key. Deleting, cutting and
    // pasting ask the table to edit even when they leave the text as it was.
    void keyAboutToBeHandled(const QKeyEvent& event);
    // Writes pending text into the field; raises when the text is not valid.
    void commitPendingEdit();
    // The same on leaving the control; an error goes to the error box and
    // the control takes the focus back.
    void commitOnFocusLoss();

private:
    void updateReadOnly();

    DataSource& dataSource_;
    Field& field_;
    EventGuard& guard_;
    QWidget& control_;
    ControlHooks hooks_;
    bool modified_ = false;
    bool reloading_ = false;
};
