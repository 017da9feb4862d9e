// The record engine's window: which rows of a keyed table are held, how they
// are read by key as the moves reach their edges, and which are dropped.
#include "store/RecordTable.h"

#include <algorithm>

// Keeps a bounded run of rows in memory and slides it over the table in key order. Reads at either
// edge go on from lowKey_ or highKey_, add what came to rows_ and then trim the opposite end,
// shifting current_ so that it stays on the same row. Rows listed in placedKeys_ lie outside key
// order, so firstReadKey() passes over them and edge reads filter them out. A key outside the
// window has the whole window replaced by the rows around it.
void RecordTable::setWindowSize(int rows)
{
    windowSize_ = std::max(1, rows);
}

void RecordTable::replaceWindow(std::vector<Record> rows)
{
    ++windowReads_;
    rows_ = std::move(rows);
    // Cleared before the edge keys are taken, since firstReadKey() skips rows listed here and the
    // new rows all came from a read.
    placedKeys_.clear();
    lowKey_ = firstReadKey(false);
    highKey_ = firstReadKey(true);
}

Record RecordTable::firstReadKey(bool fromBack) const
{
    if (!readsByKey_)
        return {};
    const KeyOrder order(columns_);
    // Held keys 5, 6 and a placed 3 give 6 from the back; going on after 3 would read 5 and 6
    // again.
    for (size_t i = 0; i < rows_.size(); ++i) {
        Record key = order.keyOf(rows_[fromBack ? rows_.size() - 1 - i : i]);
        if (std::find(placedKeys_.begin(), placedKeys_.end(), key) == placedKeys_.end())
            return key;
    }
    return {};
}

std::vector<Record> RecordTable::windowAround(KeysetReader& reader, const Record& key, const Record* relocation,
                                              const std::vector<ColumnInfo>& columns, int& current) const
{
    int before = 0;
    std::vector<Record> rows = reader.around(key, windowSize_ / 2, windowSize_, before);
    // A near miss counts as not found. `current` is then left untouched, which is how moveToKey()
    // tells that nothing matched.
    if (size_t(before) >= rows.size() || reader.keyOf(rows[size_t(before)]) != key ||
        (relocation && !relocatesTo(rows[size_t(before)], *relocation, columns)))
        return {};
    current = before;
    return rows;
}

void RecordTable::dropPlacedRows(std::vector<Record>& rows) const
{
    // A row stored as a new record is already in the window where the user
    // added it; read again, it would show twice.
    if (placedKeys_.empty())
        return;
    const KeyOrder order(columns_);
    std::erase_if(rows, [&](const Record& row) {
        return std::find(placedKeys_.begin(), placedKeys_.end(), order.keyOf(row)) != placedKeys_.end();
    });
}

int RecordTable::readAfterWindow()
{
    if (!readsByKey_)
        return 0;
    std::vector<Record> rows;
    // A table found altered has columns_ and the window replaced and this run again, so the reader
    // is built inside and the key order only afterwards.
    readNoticingChanges([&] {
        KeysetReader reader = keysetReader();
        rows = highKey_.empty() ? reader.first(windowSize_) : reader.after(highKey_, windowSize_);
    });
    if (rows.empty())
        return 0;
    const KeyOrder order(columns_);
    if (lowKey_.empty())
        lowKey_ = order.keyOf(rows.front());
    // Taken before placed rows are dropped, so the next read goes on past them even when nothing
    // else came.
    highKey_ = order.keyOf(rows.back());
    dropPlacedRows(rows);
    const int count = int(rows.size());
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    trimFront();
    return count;
}

int RecordTable::readBeforeWindow()
{
    if (!readsByKey_)
        return 0;
    std::vector<Record> rows;
    readNoticingChanges([&] {
        KeysetReader reader = keysetReader();
        rows = lowKey_.empty() ? reader.last(windowSize_) : reader.before(lowKey_, windowSize_);
    });
    if (rows.empty())
        return 0;
    const KeyOrder order(columns_);
    if (highKey_.empty())
        highKey_ = order.keyOf(rows.back());
    lowKey_ = order.keyOf(rows.front());
    dropPlacedRows(rows);
    const int count = int(rows.size());
    const bool wasEmpty = rows_.empty();
    rows_.insert(rows_.begin(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    // From no row at all a backward step lands on the last row read.
    current_ = wasEmpty ? int(rows_.size()) : current_ + count;
    trimBack();
    return count;
}

void RecordTable::trimFront()
{
    if (rows_.size() <= heldLimit())
        return;
    // Only rows before the current one go. With a limit of 400, 600 rows held and current_ at 450,
    // 200 are dropped and current_ becomes 250; at 50, only 50 are dropped.
    const size_t dropped = std::min(rows_.size() - heldLimit(), size_t(std::max(current_, 0)));
    for (size_t row = 0; row < dropped; ++row)
        forgetPlaced(row);
    rows_.erase(rows_.begin(), rows_.begin() + qsizetype(dropped));
    current_ -= int(dropped);
    // When only placed rows are left the old key stays, as an empty one would restart reading from
    // the table's end.
    if (Record key = firstReadKey(false); !key.empty())
        lowKey_ = std::move(key);
}

void RecordTable::trimBack()
{
    if (rows_.size() <= heldLimit())
        return;
    // The current row is kept even beyond the limit: with a limit of 400 and current_ at 450, 451
    // rows stay.
    const size_t kept = std::max(heldLimit(), size_t(current_ + 1));
    for (size_t row = kept; row < rows_.size(); ++row)
        forgetPlaced(row);
    rows_.erase(rows_.begin() + qsizetype(kept), rows_.end());
    if (Record key = firstReadKey(true); !key.empty())
        highKey_ = std::move(key);
}

void RecordTable::forgetPlaced(size_t row)
{
    if (placedKeys_.empty())
        return;
    const Record key = KeyOrder(columns_).keyOf(rows_[row]);
    // A key still listed after its row has left would make dropPlacedRows() hide that row when it
    // is read again.
    std::erase(placedKeys_, key);
}

int RecordTable::rowWithKey(const Record& key) const
{
    const KeyOrder order(columns_);
    for (size_t row = 0; row < rows_.size(); ++row)
        if (order.keyOf(rows_[row]) == key)
            return int(row);
    return -1;
}

void RecordTable::moveToKey(const Record& key)
{
    // A row already held is reached without a read, which leaves the window and its placed rows as
    // they are.
    int row = rowWithKey(key);
    if (row < 0) {
        readNoticingChanges([&] {
            KeysetReader reader = keysetReader();
            std::vector<Record> rows = windowAround(reader, key, nullptr, columns_, row);
            if (row >= 0)
                replaceWindow(std::move(rows));
        });
        if (row < 0)
            return;
    }
    setPosition(row, {});
}
