/*
 * Keeps three things in step as rows are read, placed, trimmed and erased: the rows, the outer
 * keys the next reads go on from, and the keys of placed rows. Placed rows lie outside key order,
 * so they are passed over when the outer keys are worked out.
 */
#include "store/KeyedRowWindow.h"

#include "store/SqlTable.h"

#include <algorithm>

Record KeyedRowWindow::keyOf(const Record& row) const
{
    return KeyOrder(columns_).keyOf(row);
}

int KeyedRowWindow::rowWithKey(const Record& key) const
{
    const KeyOrder order(columns_);
    for (size_t row = 0; row < rows_.size(); ++row)
        if (order.keyOf(rows_[row]) == key)
            return int(row);
    return -1;
}

void KeyedRowWindow::replace(std::vector<Record> rows)
{
    rows_ = std::move(rows);
    // Cleared before the outer keys are looked for, so that every row of the new window counts as
    // read.
    placedKeys_.clear();
    lowKey_ = firstReadKey(false);
    highKey_ = firstReadKey(true);
}

KeyedRowWindow::Joined KeyedRowWindow::join(std::vector<Record> rows, bool atBack)
{
    if (rows.empty())
        return {};
    // The next reads at this end go on from the rows' outer key; the other
    // end's key is set only by a first read into no rows.
    Record& nearKey = atBack ? highKey_ : lowKey_;
    Record& farKey = atBack ? lowKey_ : highKey_;
    if (farKey.empty())
        farKey = keyOf(atBack ? rows.front() : rows.back());
    // Set before placed rows are taken out, so the next read goes past them even when every row of
    // this one was placed.
    nearKey = keyOf(atBack ? rows.back() : rows.front());
    const int read = dropPlaced(rows);
    rows_.insert(atBack ? rows_.end() : rows_.begin(), std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
    return {read, int(rows.size())};
}

int KeyedRowWindow::dropPlaced(std::vector<Record>& rows) const
{
    // Counted before the removal: a caller compares it with the number it asked for to see whether
    // the table's end was reached.
    const int read = int(rows.size());
    // A row stored as a new record is already held where the user added it.
    if (!placedKeys_.empty())
        std::erase_if(rows, [&](const Record& row) { return isPlaced(keyOf(row)); });
    return read;
}

int KeyedRowWindow::trimFront(int limit, int keep)
{
    if (size() <= limit)
        return 0;
    // With 10 rows, a limit of 6 and `keep` 2, only 2 rows go instead of 4.
    const size_t dropped = size_t(std::min(size() - limit, std::max(keep, 0)));
    // Comes before the erase, since the keys are taken from the rows themselves.
    forgetPlaced(0, dropped);
    rows_.erase(rows_.begin(), rows_.begin() + qsizetype(dropped));
    // When only placed rows are left the old key stays: an empty one would make the next read
    // start from the table's end.
    if (Record key = firstReadKey(false); !key.empty())
        lowKey_ = std::move(key);
    return int(dropped);
}

int KeyedRowWindow::trimBack(int limit, int keep)
{
    if (size() <= limit)
        return 0;
    // With 10 rows, a limit of 6 and `keep` 8, 9 rows stay and 1 goes.
    const size_t kept = size_t(std::max(limit, keep + 1));
    const int dropped = size() - int(kept);
    forgetPlaced(kept, rows_.size());
    rows_.erase(rows_.begin() + qsizetype(kept), rows_.end());
    if (Record key = firstReadKey(true); !key.empty())
        highKey_ = std::move(key);
    return dropped;
}

void KeyedRowWindow::place(int row, Record stored)
{
    // Without a primary key nothing is read again: there is nothing to hide.
    if (Record key = keyOf(stored); !key.empty())
        placedKeys_.push_back(std::move(key));
    rows_.insert(rows_.begin() + row, std::move(stored));
}

void KeyedRowWindow::erase(int row)
{
    // The outer keys are left as they are: a read goes on from a key value, whether or not a row
    // still has it.
    forgetPlaced(size_t(row), size_t(row) + 1);
    rows_.erase(rows_.begin() + row);
}

Record KeyedRowWindow::firstReadKey(bool fromBack) const
{
    for (size_t i = 0; i < rows_.size(); ++i) {
        Record key = keyOf(rows_[fromBack ? rows_.size() - 1 - i : i]);
        if (!isPlaced(key))
            return key;
    }
    return {};
}

bool KeyedRowWindow::isPlaced(const Record& key) const
{
    return std::find(placedKeys_.begin(), placedKeys_.end(), key) != placedKeys_.end();
}

void KeyedRowWindow::forgetPlaced(size_t from, size_t to)
{
    for (size_t row = from; row < to && !placedKeys_.empty(); ++row)
        std::erase(placedKeys_, keyOf(rows_[row]));
}
