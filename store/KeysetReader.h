#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/DbConnection.h"
#include "store/SqlTable.h"
#include "store/TableDescription.h"

#include <QByteArrayList>

#include <vector>

class RecordShape;

// Reads the rows of a table with a primary key in key order, a window at a
// time. Every read starts from a key value, or from either end, and never
// skips rows by counting them (no OFFSET), so reading near the end of a large
// table costs what reading near its start does. Rows come back in key order
// whichever way a read goes. Each read is one statement, one round trip.
class KeysetReader {
public:
    // `columns` as the table reader reported them; they must outlive the reader.
    KeysetReader(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns);
    // The same on a worker's connection of its own (WorkerTransfer).
    KeysetReader(st_mysql* worker, const QString& tableName, const std::vector<ColumnInfo>& columns);

    std::vector<Record> first(int count);
    std::vector<Record> last(int count);
    // The rows whose keys come after (before) `key`.
    std::vector<Record> after(const Record& key, int count);
    std::vector<Record> before(const Record& key, int count);
    // The row with `key`, when there is one, and the rows after it.
    std::vector<Record> from(const Record& key, int count);
    // Up to `countBefore` rows before `key` and `countFrom` from it on, read
    // together, in key order; `before` is how many come before `key`.
    std::vector<Record> around(const Record& key, int countBefore, int countFrom, int& before);

    // The first and the last `count` rows, read together in one statement
    // with the values of `also`, expressions that need no row (such as a
    // subquery), with placeholders for `alsoParameters`, and with the rows
    // `around` a key when one is given, as around() reads them. Without
    // `withFirst`, the first rows (read already) are left out.
    struct Around {
        Record key;
        int countBefore = 0;
        int countFrom = 0;
    };
    struct Ends {
        std::vector<Record> first;
        std::vector<Record> last;
        Record also;
        std::vector<Record> around;
        int aroundBefore = 0;
    };
    Ends ends(int count, const QByteArrayList& also, const std::vector<SqlParameter>& alsoParameters,
              const Around* around = nullptr, bool withFirst = true);

    Record keyOf(const Record& row) const { return table_.keyOrder().keyOf(row); }

    // Reads only the rows for which `condition`, SQL with placeholders for
    // `parameters`, holds; empty: every row.
    void setCondition(QByteArray condition, std::vector<SqlParameter> parameters);
    // Compares what each read says of its columns with `columns` and raises
    // TableChanged when they differ, or when a column named is gone.
    void noticeChanges() { noticesChanges_ = true; }
    // Reads one more value per row, `expression` (SQL with placeholders for
    // `parameters`), after the table's columns; empty: none.
    void setExtraColumn(QByteArray expression, std::vector<SqlParameter> parameters);
    // Both at once.
    void setSelection(SqlTable::KeysetSelection selection) { selection_ = std::move(selection); }

private:
    using Part = SqlTable::KeyRange;

    std::vector<Record> read(const Part& part);
    // `tagColumns`: columns before the table's, returned as they are.
    std::vector<Record> read(const SqlStatement& statement, ColumnFacts facts, unsigned tagColumns = 0);
    // A row of the table's columns as read, and the extra column after them,
    // widened to every column of the table.
    Record widened(const RecordShape& shape, Record row) const;

    // On the program's connection, with its statements kept prepared and a
    // lost connection replaced; or on a worker's.
    SqlTable table_;
    SqlTable::KeysetSelection selection_;
    bool noticesChanges_ = false;
};
