/*
 * Presents a ListWindow to Qt views, in key order or reversed, and keeps their row numbers right
 * as reads move it. Painting takes held rows through data(); a missing one queues rowsMissing().
 * Reads by reread(), ensure() and locate() pass through change(), which remembers one held row,
 * runs the read and lets follow() announce the difference. count_ is the number the views were
 * last told, so it changes only between the matching begin and end calls.
 */
#include "ui/KeyWindowModel.h"

#include <QMetaObject>
#include <QScopeGuard>

#include <algorithm>

KeyWindowModel::KeyWindowModel(Order order, QObject* parent) : QAbstractTableModel(parent), order_(order) {}

KeyWindowModel::~KeyWindowModel() = default;

int KeyWindowModel::listIndex(int row) const
{
    // The reversal is its own inverse, so it serves both ways: with 10 rows, view row 0 is window
    // row 9, and 9 gives 0 again.
    return order_ == Order::KeyOrder ? row : count_ - 1 - row;
}

int KeyWindowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count_ + (window_ ? ownRowsAfter() : 0);
}

QString KeyWindowModel::ownRowText(int, int) const
{
    return {};
}

QVariant KeyWindowModel::data(const QModelIndex& index, int role) const
{
    if (!window_ || !index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    if (index.row() >= count_)
        return ownRowText(index.row() - count_, index.column());
    if (const Record* row = rowAt(index.row()))
        return text(*row, index.column());
    if (!missing_) {
        missing_ = true;
        // Asked while the view paints: the read waits for the event loop.
        QMetaObject::invokeMethod(const_cast<KeyWindowModel*>(this), &KeyWindowModel::rowsMissing,
                                  Qt::QueuedConnection);
    }
    return {};
}

const Record* KeyWindowModel::rowAt(int row) const
{
    return window_ && row >= 0 && row < count_ ? window_->row(listIndex(row)) : nullptr;
}

Record KeyWindowModel::keyAt(int row) const
{
    const Record* held = rowAt(row);
    return held ? window_->keyOf(*held) : Record();
}

void KeyWindowModel::replaceWindow(std::unique_ptr<ListWindow> window, const std::function<void(ListWindow&)>& read)
{
    window_ = std::move(window);
    resetAround(read);
}

void KeyWindowModel::resetAround(const std::function<void(ListWindow&)>& read)
{
    beginResetModel();
    lastEnsured_ = {-1, -1};
    missing_ = false;
    // Runs even when `read` throws, so the reset is always ended, and takes the count after the
    // read.
    const auto done = qScopeGuard([this] {
        count_ = window_ ? window_->count() : 0;
        endResetModel();
    });
    if (window_ && read)
        read(*window_);
}

void KeyWindowModel::reread()
{
    // Forgotten so that the next ensure() reads even if it asks for the same range.
    lastEnsured_ = {-1, -1};
    change([](ListWindow& window) { window.reread(); });
}

void KeyWindowModel::ensure(int first, int last)
{
    if (!window_ || count_ == 0 || lastEnsured_ == std::pair(first, last))
        return;
    lastEnsured_ = {first, last};
    // Newest first turns the range round: of 100 rows, view rows 0 to 19 become 99 and 80, hence
    // the min and max below.
    const int one = listIndex(std::clamp(first, 0, count_ - 1));
    const int other = listIndex(std::clamp(last, 0, count_ - 1));
    change([one, other](ListWindow& window) { window.ensure(std::min(one, other), std::max(one, other)); });
}

int KeyWindowModel::locate(const Record& key)
{
    int index = -1;
    change([&](ListWindow& window) { index = window.locate(key); });
    // Converted only after change() has returned: by then follow() has updated count_, which
    // listIndex() uses.
    return index < 0 ? -1 : listIndex(index);
}

void KeyWindowModel::change(const std::function<void(ListWindow&)>& read)
{
    if (!window_)
        return;
    // A held row tells afterwards how far the numbers moved.
    const int anchorIndex = window_->heldCount() > 0 ? window_->firstHeld() : -1;
    // A copy of the key, as the read may replace the held rows.
    const Record anchorKey = anchorIndex >= 0 ? window_->keyOf(*window_->row(anchorIndex)) : Record();
    const int anchorRow = anchorIndex >= 0 ? listIndex(anchorIndex) : -1;
    missing_ = false;
    // A read that fails may still have moved the window: the views follow it either way.
    const auto tell = qScopeGuard([&] { follow(anchorKey, anchorRow); });
    read(*window_);
}

void KeyWindowModel::follow(const Record& anchorKey, int anchorRow)
{
    const int newCount = window_->count();
    const int anchorIndex = anchorRow >= 0 ? window_->heldRowWithKey(anchorKey) : -1;
    // Worked out with newCount because listIndex() would still use the old count_.
    const int anchorNow = anchorIndex < 0 ? -1 : order_ == Order::KeyOrder ? anchorIndex : newCount - 1 - anchorIndex;
    const int shift = anchorNow >= 0 ? anchorNow - anchorRow : 0;
    // Rows are added at the end first and the shift moves indexes afterwards, so their targets
    // exist. Newest first with 10 rows, one newer entry takes an anchor at row 3 to 4: row 10 is
    // inserted, then every persistent index on a window row moves by 1, clamped to the last.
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
            // The model's own rows stay after the window's.
            const bool windowRow = index.row() < count_;
            after << this->index(windowRow ? std::clamp(index.row() + shift, 0, count_ - 1) : index.row(),
                                 index.column());
        }
        changePersistentIndexList(before, after);
        emit layoutChanged();
    }
    // Removed after the shift, so indexes that move up out of the tail are not dropped with it.
    if (newCount < count_) {
        beginRemoveRows({}, newCount, count_ - 1);
        count_ = newCount;
        endRemoveRows();
    }
    // Sent even when no row moved, as the read may have changed contents or filled blank rows.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}
