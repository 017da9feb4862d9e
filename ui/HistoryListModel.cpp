#include "ui/HistoryListModel.h"

#include <QMetaObject>
#include <QScopeGuard>

#include <algorithm>

HistoryListModel::HistoryListModel(QStringList headers, CellText cellText, QObject* parent)
    : QAbstractTableModel(parent), headers_(std::move(headers)), cellText_(std::move(cellText))
{
}

HistoryListModel::~HistoryListModel() = default;

void HistoryListModel::setWindow(std::unique_ptr<ListWindow> window, std::optional<QStringList> lastRow)
{
    beginResetModel();
    const auto done = qScopeGuard([this] {
        count_ = window_ ? window_->count() : 0;
        endResetModel();
    });
    window_ = std::move(window);
    lastRow_ = window_ ? std::move(lastRow) : std::nullopt;
    lastEnsured_ = {-1, -1};
    missing_ = false;
    if (window_)
        window_->reset();
}

int HistoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count_ + (lastRow_ ? 1 : 0);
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

QVariant HistoryListModel::data(const QModelIndex& index, int role) const
{
    if (!window_ || !index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    if (isLastRowOfItsOwn(index.row()))
        return lastRow_->value(index.column());
    if (const Record* row = rowAt(index.row()))
        return cellText_(*row, index.column());
    if (!missing_) {
        missing_ = true;
        // Asked while the view paints: the read waits for the event loop.
        QMetaObject::invokeMethod(const_cast<HistoryListModel*>(this), &HistoryListModel::rowsMissing,
                                  Qt::QueuedConnection);
    }
    return {};
}

const Record* HistoryListModel::rowAt(int row) const
{
    return window_ && row >= 0 && row < count_ ? window_->row(listIndex(row)) : nullptr;
}

void HistoryListModel::reread()
{
    lastEnsured_ = {-1, -1};
    change([](ListWindow& window) { window.reread(); });
}

void HistoryListModel::ensure(int first, int last)
{
    if (!window_ || count_ == 0 || lastEnsured_ == std::pair(first, last))
        return;
    lastEnsured_ = {first, last};
    const int from = listIndex(std::clamp(last, 0, count_ - 1));
    const int to = listIndex(std::clamp(first, 0, count_ - 1));
    change([from, to](ListWindow& window) { window.ensure(from, to); });
}

int HistoryListModel::locate(const Record& key)
{
    int index = -1;
    change([&](ListWindow& window) { index = window.locate(key); });
    return index < 0 ? -1 : listIndex(index);
}

void HistoryListModel::change(const std::function<void(ListWindow&)>& read)
{
    if (!window_)
        return;
    // A held row tells afterwards how far the rows moved.
    const int anchorIndex = window_->heldCount() > 0 ? window_->firstHeld() : -1;
    const Record anchorKey = anchorIndex >= 0 ? window_->keyOf(*window_->row(anchorIndex)) : Record();
    const int anchorRow = anchorIndex >= 0 ? listIndex(anchorIndex) : -1;
    missing_ = false;
    // A read that fails may still have moved the window: the views follow it either way.
    const auto tell = qScopeGuard([&] { follow(anchorKey, anchorRow); });
    read(*window_);
}

void HistoryListModel::follow(const Record& anchorKey, int anchorRow)
{
    const int newCount = window_->count();
    const int anchorIndex = anchorRow >= 0 ? window_->heldRowWithKey(anchorKey) : -1;
    const int shift = anchorIndex >= 0 ? (newCount - 1 - anchorIndex) - anchorRow : 0;
    if (newCount > count_) {
        beginInsertRows({}, count_, newCount - 1);
        count_ = newCount;
        endInsertRows();
    }
    if (shift != 0) {
        emit layoutAboutToBeChanged();
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        for (const QModelIndex& index : before) {
            const bool listRow = index.row() < count_;
            after << this->index(listRow ? std::clamp(index.row() + shift, 0, count_ - 1) : index.row(),
                                 index.column());
        }
        changePersistentIndexList(before, after);
        emit layoutChanged();
    }
    if (newCount < count_) {
        beginRemoveRows({}, newCount, count_ - 1);
        count_ = newCount;
        endRemoveRows();
    }
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}
