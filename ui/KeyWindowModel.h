#pragma once

#include "store/ListWindow.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>

// The rows of a list read by key windows (store/ListWindow) for a view: one
// row per row of the window, in key order or newest first, and perhaps rows
// of the model's own after them. The model never reads while painting: a
// row not held shows blank and asks, through rowsMissing(), for the rows
// shown to be read, which its owner does with ensure() where an error can be
// shown. After every read it tells the views how the rows moved.
class KeyWindowModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class Order { KeyOrder, NewestFirst };

    explicit KeyWindowModel(Order order, QObject* parent = nullptr);
    ~KeyWindowModel() override;

    ListWindow* window() const { return window_.get(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Reads again the number of rows and the rows held.
    void reread();
    void ensure(int first, int last);
    // The row of the list's row with `key`, read when it is not held; -1
    // when the list does not show it.
    int locate(const Record& key);
    // A held row as read; null when it is not held, or is one of the model's own.
    const Record* rowAt(int row) const;
    // The key of a held row; empty when the row is not held.
    Record keyAt(int row) const;

signals:
    // Rows were asked for that are not held; sent once until the next read.
    void rowsMissing();

protected:
    // The text a cell of a row as read shows.
    virtual QString text(const Record& row, int column) const = 0;
    // The rows of the model's own after the window's, and their texts.
    virtual int ownRowsAfter() const { return 0; }
    virtual QString ownRowText(int row, int column) const;
    // The rows that come from the window.
    int windowRows() const { return count_; }

    // Takes `window` (none: no rows), the views reset around it and
    // `read`, which may run on it first.
    void replaceWindow(std::unique_ptr<ListWindow> window, const std::function<void(ListWindow&)>& read = {});
    // Runs `read` on the window, the views reset around it.
    void resetAround(const std::function<void(ListWindow&)>& read);
    // Runs a read of the window and tells the views how its rows moved.
    void change(const std::function<void(ListWindow&)>& read);

private:
    // The window's row number of the view's row `row`, and back.
    int listIndex(int row) const;
    void follow(const Record& anchorKey, int anchorRow);

    Order order_;
    std::unique_ptr<ListWindow> window_;
    int count_ = 0;
    mutable bool missing_ = false;
    // The last range ensure() read for; asked again, it is not read again.
    std::pair<int, int> lastEnsured_{-1, -1};
};
