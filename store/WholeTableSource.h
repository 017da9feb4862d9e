#pragma once

#include "store/RowSource.h"
#include "store/TableReader.h"

// The rows of a table without a primary key: all of them, read at once
// (TableReader). No part of it lies past the rows held, and no row can be
// found by a key.
class WholeTableSource final : public RowSource {
public:
    // `columns` as TableReader::readColumns() gave them; they must outlive
    // the source. `noticeChanges` as TableReader::readRows() takes it.
    WholeTableSource(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns,
                     bool noticeChanges);

    std::vector<Record> opening(int rows) override;
    std::vector<Record> after(const Record&, int) override { return {}; }
    std::vector<Record> before(const Record&, int) override { return {}; }
    std::vector<Record> around(const Record&, int, int, int&) override { return {}; }

private:
    TableReader reader_;
    const std::vector<ColumnInfo>& columns_;
    bool noticeChanges_;
};
