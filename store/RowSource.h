#pragma once

#include "store/CellValue.h"

#include <vector>

// Where a window of rows (KeyedRowWindow) gets its rows from. A table with
// a primary key is read a part at a time in key order; one without has no
// order to read a part by, is read whole, and has nothing past the rows held.
class RowSource {
public:
    virtual ~RowSource() = default;

    // The rows a window starts with: the first `rows` in key order, or every
    // row of a table read whole.
    virtual std::vector<Record> opening(int rows) = 0;
    // Up to `rows` rows after `key` (before it) in key order; from the start
    // (the end) when `key` is empty.
    virtual std::vector<Record> after(const Record& key, int rows) = 0;
    virtual std::vector<Record> before(const Record& key, int rows) = 0;
    // Up to `countBefore` rows before `key` and `countFrom` from it on, in
    // key order; `before` is how many come before `key`.
    virtual std::vector<Record> around(const Record& key, int countBefore, int countFrom, int& before) = 0;
};
