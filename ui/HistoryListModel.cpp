/*
 * Adds headers and an optional closing row to KeyWindowModel, which does the reading and tracks
 * how rows move.
 */
#include "ui/HistoryListModel.h"

HistoryListModel::HistoryListModel(QStringList headers, CellText cellText, QObject* parent)
    : KeyWindowModel(Order::NewestFirst, parent), headers_(std::move(headers)), cellText_(std::move(cellText))
{
}

void HistoryListModel::setWindow(std::unique_ptr<ListWindow> window, std::optional<QStringList> lastRow)
{
    // Set before the reset, since rowCount() counts this row through ownRowsAfter(): views that
    // ask again when the reset ends already find it.
    lastRow_ = std::move(lastRow);
    replaceWindow(std::move(window), [](ListWindow& read) { read.reset(); });
}

int HistoryListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(headers_.size());
}

QVariant HistoryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headers_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return headers_[section];
}
