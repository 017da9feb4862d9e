#pragma once

#include "ui/FieldDataLink.h"

#include <QPlainTextEdit>

// The remarks box: a multi-line editor bound to a text field. Enter starts a
// new line; Esc takes back the changes not yet written into the field.
class DbMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    DbMemo(DataSource& dataSource, Field& field, EventGuard& guard, QWidget* parent = nullptr);

    FieldDataLink& dataLink() { return *link_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void writeFieldText(Field& field, const QString& text) const;

    FieldDataLink* link_ = nullptr;
};
