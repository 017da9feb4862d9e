// The record engine's window: which rows are held (KeyedRowWindow), read
// from the table's RowSource as the moves reach their edges, and which are
// dropped.
#include "store/RecordTable.h"

#include "store/KeyedRowSource.h"
#include "store/SqlTable.h"
#include "store/WholeTableSource.h"

#include <algorithm>

// Keeps the held rows bounded while moves read past either edge or jump to a key. Each read builds
// its RowSource from the current columns, and the edge reads then correct `current_`, an index
// into the window, for the rows added or dropped in front of it.
void RecordTable::setWindowSize(int rows)
{
    windowSize_ = std::max(1, rows);
}

std::unique_ptr<RowSource> RecordTable::rowSource(const std::vector<ColumnInfo>& columns, bool noticeChanges) const
{
    if (!hasPrimaryKey(columns))
        return std::make_unique<WholeTableSource>(connection_, tableName_, columns, noticeChanges);
    KeysetReader reader(connection_, tableName_, columns);
    if (noticeChanges)
        reader.noticeChanges();
    return std::make_unique<KeyedRowSource>(std::move(reader));
}

// Leaves `current_` as it was, so the caller has to set the position for the new rows.
void RecordTable::replaceWindow(std::vector<Record> rows)
{
    ++windowReads_;
    window_.replace(std::move(rows));
}

std::vector<Record> RecordTable::windowAround(RowSource& source, const Record& key, const Record* relocation,
                                              const std::vector<ColumnInfo>& columns, int& current) const
{
    int before = 0;
    std::vector<Record> rows = source.around(key, windowSize_ / 2, windowSize_, before);
    // When `key` is gone, the slot at `before` holds a later row or lies past the end. With a
    // window size of 200 and 40 rows before the key, `rows[40]` must carry it. On a mismatch
    // `current` stays untouched, which is how moveToKey() sees the failure.
    if (size_t(before) >= rows.size() || KeyOrder(columns).keyOf(rows[size_t(before)]) != key ||
        (relocation && !relocatesTo(rows[size_t(before)], *relocation, columns)))
        return {};
    current = before;
    return rows;
}

int RecordTable::readAfterWindow()
{
    KeyedRowWindow::Joined rows;
    // The source is made inside the lambda so that a second run uses the columns taken after an
    // alteration.
    readNoticingChanges([&] { rows = window_.readAfter(*rowSource(), windowSize_); });
    if (rows.read == 0)
        return 0;
    current_ -= window_.trimFront(heldLimit(), current_);
    return rows.joined;
}

int RecordTable::readBeforeWindow()
{
    KeyedRowWindow::Joined rows;
    readNoticingChanges([&] { rows = window_.readBefore(*rowSource(), windowSize_); });
    if (rows.read == 0)
        return 0;
    // From no row at all a backward step lands on the last row read.
    const bool wasEmpty = window_.size() == rows.joined;
    // With 200 rows read into an empty window this gives 200, one past the last row, so stepping
    // back gives 199.
    current_ = wasEmpty ? window_.size() : current_ + rows.joined;
    window_.trimBack(heldLimit(), current_);
    return rows.joined;
}

void RecordTable::moveToKey(const Record& key)
{
    int row = window_.rowWithKey(key);
    if (row < 0) {
        readNoticingChanges([&] {
            std::vector<Record> rows = windowAround(*rowSource(), key, nullptr, columns_, row);
            if (row >= 0)
                replaceWindow(std::move(rows));
        });
        if (row < 0)
            return;
    }
    // Clears both marks, even when the row is the window's first or last.
    setPosition(row, {});
}
