#pragma once

#include "store/RecordTable.h"

#include <QObject>
#include <QPointer>

#include <vector>

// Links the table to the controls bound to it and to the navigator: it
// passes on every change of record, field value and state, and collects the
// text still pending in the controls whenever the table is about to store or
// leave the current record.
class DataSource : public QObject {
    Q_OBJECT

public:
    // What a control bound to the data source does for it. A link is a child
    // of its control and is forgotten when the control is destroyed.
    class Link : public QObject {
    public:
        using QObject::QObject;
        // Writes the control's pending text into its field; raises when the
        // text is not valid.
        virtual void commitPendingEdit() = 0;
    };

    explicit DataSource(RecordTable& table, QObject* parent = nullptr);
    ~DataSource() override;

    RecordTable& table() const { return table_; }

    void addLink(Link& link);

signals:
    void stateChanged();
    void recordChanged();
    void fieldChanged(int fieldIndex);

private:
    void writePendingEdits();

    RecordTable& table_;
    std::vector<QPointer<Link>> links_;
};
