#pragma once

#include "ui/FieldDataLink.h"

#include <QLineEdit>

// A single-line edit box bound to one field of the data source's table.
class DbEdit : public QLineEdit {
    Q_OBJECT

public:
    DbEdit(DataSource& dataSource, Field& field, EventGuard& guard, QWidget* parent = nullptr);

    FieldDataLink& dataLink() { return *link_; }

protected:
    // How the field's value reads in the box and how the box's text is
    // written back; the date box overrides both.
    virtual QString textFromField(const Field& field) const;
    virtual void writeTextToField(Field& field, const QString& text) const;

    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    FieldDataLink* link_ = nullptr;
};
