#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"

#include <vector>

// Turns rows as read (the columns SqlTable::readColumnList() names) into
// records of every column, those left on the server marked as such.
class RecordShape {
public:
    explicit RecordShape(const std::vector<ColumnInfo>& columns);

    // A record of every column with no value read yet.
    const Record& blank() const { return blank_; }
    // Where the n-th column read goes in a record.
    const std::vector<size_t>& readColumns() const { return readColumns_; }
    Record widened(Record read) const;

private:
    Record blank_;
    std::vector<size_t> readColumns_;
};
