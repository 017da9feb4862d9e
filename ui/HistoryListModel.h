#pragma once

#include "store/ListWindow.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The rows of a list the history keeps (store/ListWindow), newest first: the
// view's first row is the last in key order. Like the list of documents it
// never reads while painting: a row not held shows blank and asks, through
// rowsMissing(), for the rows shown to be read, which its owner does with
// ensure() where an error can be shown. One more row may follow the last,
// with texts of its own.
class HistoryListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The text a cell shows, for a row as read and a column of the view.
    using CellText = std::function<QString(const Record& row, int column)>;

    HistoryListModel(QStringList headers, CellText cellText, QObject* parent = nullptr);
    ~HistoryListModel() override;

    // The window read from, read from the start; none: no rows. `lastRow`:
    // the texts of a row after the last, if any.
    void setWindow(std::unique_ptr<ListWindow> window, std::optional<QStringList> lastRow = std::nullopt);
    ListWindow* window() const { return window_.get(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Reads again the number of rows and the rows held.
    void reread();
    void ensure(int first, int last);
    // The row as read; null when it is not held, or is the row after the last.
    const Record* rowAt(int row) const;
    bool isLastRowOfItsOwn(int row) const { return lastRow_ && row == count_; }
    // The view's row of the list's row with `key`, read when it is not held; -1 for none.
    int locate(const Record& key);

signals:
    // Rows were asked for that are not held; sent once until the next read.
    void rowsMissing();

private:
    int listIndex(int row) const { return count_ - 1 - row; }
    void change(const std::function<void(ListWindow&)>& read);
    void follow(const Record& anchorKey, int anchorRow);

    QStringList headers_;
    CellText cellText_;
    std::unique_ptr<ListWindow> window_;
    std::optional<QStringList> lastRow_;
    // The rows of the window, without the row after the last.
    int count_ = 0;
    mutable bool missing_ = false;
    std::pair<int, int> lastEnsured_{-1, -1};
};
