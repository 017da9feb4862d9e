#pragma once

#include "store/KeysetReader.h"
#include "store/RowSource.h"

// The rows of a table with a primary key, read by key (KeysetReader), a
// window at a time.
class KeyedRowSource final : public RowSource {
public:
    explicit KeyedRowSource(KeysetReader reader) : reader_(std::move(reader)) {}

    std::vector<Record> opening(int rows) override { return reader_.first(rows); }
    std::vector<Record> after(const Record& key, int rows) override;
    std::vector<Record> before(const Record& key, int rows) override;
    std::vector<Record> around(const Record& key, int countBefore, int countFrom, int& before) override
    {
        return reader_.around(key, countBefore, countFrom, before);
    }

private:
    KeysetReader reader_;
};
