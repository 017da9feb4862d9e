#pragma once

#include "ui/KeyWindowModel.h"

#include <QStringList>

#include <functional>
#include <optional>

// The rows of a list the history keeps (store/ListWindow), newest first: the
// view's first row is the last in key order. One more row may follow the
// last, with texts of its own.
class HistoryListModel : public KeyWindowModel {
    Q_OBJECT

public:
    // The text a cell shows, for a row as read and a column of the view.
    using CellText = std::function<QString(const Record& row, int column)>;

    HistoryListModel(QStringList headers, CellText cellText, QObject* parent = nullptr);

    // The window read from, read from the start; none: no rows. `lastRow`:
    // the texts of a row after the last, if any.
    void setWindow(std::unique_ptr<ListWindow> window, std::optional<QStringList> lastRow = std::nullopt);
    bool isLastRowOfItsOwn(int row) const { return lastRow_ && row == windowRows(); }

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    QString text(const Record& row, int column) const override { return cellText_(row, column); }
    int ownRowsAfter() const override { return lastRow_ ? 1 : 0; }
    QString ownRowText(int, int column) const override { return lastRow_->value(column); }

private:
    QStringList headers_;
    CellText cellText_;
    std::optional<QStringList> lastRow_;
};
