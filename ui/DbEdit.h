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
    // For a box that shows its field's value in its own way (the date box).
    DbEdit(DataSource& dataSource, Field& field, EventGuard& guard, FieldDataLink::Conversion conversion,
           QWidget* parent);

    void keyPressEvent(QKeyEvent* event) override;

private:
    FieldDataLink* link_ = nullptr;
};
