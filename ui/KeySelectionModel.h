#pragma once

#include "store/KeySelection.h"

#include <QItemSelectionModel>

#include <functional>
#include <memory>

class DocumentListModel;

// The list's selection held by key (store/KeySelection): the view's own
// gestures (a click, Ctrl-click, Mayús-click, the arrow keys with Mayús,
// Ctrl+A) become spans of keys, and the rows the list holds show what the
// spans cover. Nothing is read to select, except the key of a row a range
// ends on that the list does not hold: Ctrl+A over a million entries reads
// nothing. A new reading of the list (a filter) starts with nothing selected.
class KeySelectionModel : public QItemSelectionModel {
    Q_OBJECT

public:
    // The key of a row, read when not held; empty when it cannot be read.
    using KeyOfRow = std::function<Record(int row)>;

    KeySelectionModel(DocumentListModel* model, KeyOfRow keyOfRow, QObject* parent);
    ~KeySelectionModel() override;

    // Null before the list has read anything.
    const KeySelection* keys() const { return keys_.get(); }
    bool selectsNothing() const { return !keys_ || keys_->isEmpty(); }
    // Whether the last gesture added to what was selected (Ctrl-click,
    // Mayús-click) rather than starting afresh.
    bool lastGestureAdded() const { return addedToLast_; }

    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;
    void clear() override;
    void reset() override;

signals:
    // What is selected changed (not only what is shown of it).
    void keysChanged();

private:
    std::optional<KeySelection::Span> spanOf(int top, int bottom);
    void restart();
    // Shows the spans on the rows the list holds.
    void showHeldRows();

    DocumentListModel* list_;
    KeyOfRow keyOfRow_;
    std::unique_ptr<KeySelection> keys_;
    bool addedToLast_ = false;
};
