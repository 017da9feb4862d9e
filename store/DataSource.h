#pragma once

#include "store/DocumentTable.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

// Links the table to the controls bound to it and to the navigator: it
// passes on every change of record, field value and state, and collects the
// text still pending in the controls whenever the table is about to store or
// leave the current record.
class DataSource : public QObject {
    Q_OBJECT

public:
    explicit DataSource(DocumentTable& table, QObject* parent = nullptr);
    ~DataSource() override;

    DocumentTable& table() const { return table_; }

    // `writer` writes the control's pending text into its field; it is
    // forgotten when `control` is destroyed.
    void addPendingEditWriter(QObject* control, std::function<void()> writer);

signals:
    void stateChanged();
    void recordChanged();
    void fieldChanged(int fieldIndex);

private:
    void writePendingEdits();

    struct PendingEditWriter {
        QPointer<QObject> control;
        std::function<void()> write;
    };

    DocumentTable& table_;
    std::vector<PendingEditWriter> writers_;
};
