#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/RowSource.h"

#include <vector>

// The rows a view holds of a table it reads a window at a time, with no
// server in it: the rows, the keys the rows read start and end with (the next
// reads go on from them), the trimming of rows far from where the view is,
// and the rows stored as new records, which stay where the user added them,
// outside key order. A table without a primary key gives every row an empty
// key: its rows are all held, and none of them is placed.
class KeyedRowWindow {
public:
    // `columns`: those of the rows held; their primary key is the rows' key.
    explicit KeyedRowWindow(std::vector<ColumnInfo> columns = {}) : columns_(std::move(columns)) {}
    void setColumns(std::vector<ColumnInfo> columns) { columns_ = std::move(columns); }

    const std::vector<Record>& rows() const { return rows_; }
    int size() const { return int(rows_.size()); }
    bool empty() const { return rows_.empty(); }
    const Record& at(int row) const { return rows_[size_t(row)]; }
    Record keyOf(const Record& row) const;
    // The row with `key`; -1 when none is held.
    int rowWithKey(const Record& key) const;

    // The first and last keys of the rows read; empty: read from that end.
    const Record& lowKey() const { return lowKey_; }
    const Record& highKey() const { return highKey_; }

    // Rows read anew, in key order, as the whole window.
    void replace(std::vector<Record> rows);
    // How many rows a read brought, and how many of them joined the window.
    struct Joined {
        int read = 0;
        int joined = 0;
    };
    // Rows read in key order after the high key (before the low key) join
    // the window at that end; a row placed there already is not shown twice.
    Joined append(std::vector<Record> rows) { return join(std::move(rows), true); }
    Joined prepend(std::vector<Record> rows) { return join(std::move(rows), false); }
    // append() of the rows `source` has after the high key; prepend() of
    // those before the low key.
    Joined readAfter(RowSource& source, int rows) { return append(source.after(highKey_, rows)); }
    Joined readBefore(RowSource& source, int rows) { return prepend(source.before(lowKey_, rows)); }

    // Drops rows from the front (the back) while more than `limit` are
    // held, never row `keep` nor any row between it and the other end.
    // Returns how many were dropped.
    int trimFront(int limit, int keep);
    int trimBack(int limit, int keep);

    // A row stored as a new record, put at `row` where the user added it.
    void place(int row, Record stored);
    void setRow(int row, Record record) { rows_[size_t(row)] = std::move(record); }
    void erase(int row);

private:
    Joined join(std::vector<Record> rows, bool atBack);
    // The key of the first (last) row read, not placed; empty for none.
    Record firstReadKey(bool fromBack) const;
    bool isPlaced(const Record& key) const;
    // Takes out of `rows` those placed already; returns how many were read.
    int dropPlaced(std::vector<Record>& rows) const;
    void forgetPlaced(size_t from, size_t to);

    std::vector<ColumnInfo> columns_;
    std::vector<Record> rows_;
    Record lowKey_;
    Record highKey_;
    std::vector<Record> placedKeys_;
};
