#pragma once

#include "store/DataSource.h"
#include "ui/EventGuard.h"

#include <QMetaProperty>

#include <functional>

class QKeyEvent;
class QWidget;

// What every data-aware control does the same way: it shows its field's
// value after each change the data source reports, asks the table to edit
// before the user's first change, and writes its pending text into the field
// when the table asks or the focus moves to another control of the window.
// Like QDataWidgetMapper it reaches the control's text through the control's
// user property ("text", "plainText") and its "readOnly" property.
class FieldDataLink : public DataSource::Link {
    Q_OBJECT

public:
    // How the field's value reads in the control and how the control's text
    // is written back; plain text unless the control says otherwise.
    struct Conversion {
        std::function<QString(const Field&)> toText = [](const Field& field) { return field.asString(); };
        std::function<void(Field&, const QString&)> toField = [](Field& field, const QString& text) {
            field.setAsString(text);
        };
    };

    // Shows the current state at once; the control must be built far enough
    // to show text.
    FieldDataLink(DataSource& dataSource, Field& field, EventGuard& guard, QWidget& control, Conversion conversion);

    Field& field() const { return field_; }
    RecordTable& table() const { return dataSource_.table(); }
    bool isModified() const { return modified_; }
    // The control's text right after it last showed the field's value.
    const QString& shownText() const { return shownText_; }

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
    void commitPendingEdit() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateReadOnly();
    void commitOnFocusLoss();

    DataSource& dataSource_;
    Field& field_;
    EventGuard& guard_;
    QWidget& control_;
    Conversion conversion_;
    QMetaProperty textProperty_;
    QMetaProperty readOnlyProperty_;
    QString shownText_;
    bool modified_ = false;
    bool reloading_ = false;
};
