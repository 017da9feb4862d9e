/*
 * Turns each kind of read into a comparison with a key, a direction and a row count, has SqlTable
 * write the statement, and runs it through one shared read(), which also checks the result's
 * columns once noticeChanges() was called. Reads made of several parts put a tag column first;
 * around() and ends() sort the rows by it and take it off before they widen them.
 */
#include "store/KeysetReader.h"

#include "store/ColumnFromServer.h"
#include "store/PreparedStatement.h"
#include "store/RecordShape.h"
#include "store/StoreErrors.h"

#include <mysqld_error.h>

#include <QByteArrayList>

#include <algorithm>
#include <optional>

KeysetReader::KeysetReader(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns)
    : table_(connection, tableName, columns)
{
}

KeysetReader::KeysetReader(st_mysql* worker, const QString& tableName, const std::vector<ColumnInfo>& columns)
    : table_(worker, tableName, columns)
{
}

void KeysetReader::setCondition(QByteArray condition, std::vector<SqlParameter> parameters)
{
    // The text and its values are replaced together, since the values fill the text's placeholders
    // by position.
    selection_.condition = std::move(condition);
    selection_.conditionValues = std::move(parameters);
}

void KeysetReader::setExtraColumn(QByteArray expression, std::vector<SqlParameter> parameters)
{
    selection_.extra = std::move(expression);
    selection_.extraValues = std::move(parameters);
}

std::vector<Record> KeysetReader::first(int count)
{
    return read({nullptr, nullptr, false, count});
}

std::vector<Record> KeysetReader::last(int count)
{
    return read({nullptr, nullptr, true, count});
}

std::vector<Record> KeysetReader::after(const Record& key, int count)
{
    return read({">", &key, false, count});
}

std::vector<Record> KeysetReader::before(const Record& key, int count)
{
    return read({"<", &key, true, count});
}

std::vector<Record> KeysetReader::from(const Record& key, int count)
{
    return read({">=", &key, false, count});
}

std::vector<Record> KeysetReader::read(const Part& part)
{
    SqlStatement statement;
    statement.text = table_.selectInKeyOrder(selection_, part, statement.values);
    std::vector<Record> rows = read(statement, ColumnFacts::All);
    // Read backwards, the last 3 of the keys 1 to 10 come as 10, 9, 8; the caller gets 8, 9, 10.
    if (part.descending)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

std::vector<Record> KeysetReader::around(const Record& key, int countBefore, int countFrom, int& before)
{
    // Both directions in one statement: the rows before the key are read
    // backwards from it, and the whole is put in key order on the server. A
    // first column tells which part each row comes from.
    SqlStatement statement;
    // The two comparisons split the keys at `key`, so no row is in both parts. Each call adds its
    // values to the same list, so the parts have to be joined in the order they were written.
    const QByteArray from = table_.selectInKeyOrder(selection_, {">=", &key, false, countFrom}, statement.values, "0");
    const QByteArray back = table_.selectInKeyOrder(selection_, {"<", &key, true, countBefore}, statement.values, "1");
    statement.text = table_.unionInKeyOrder({from, back});
    std::vector<Record> rows = read(statement, ColumnFacts::NameAndKind, 1);
    const RecordShape shape(table_.columns());
    before = 0;
    for (Record& row : rows) {
        // With keys 1 to 10, `key` 5, 2 rows before and 3 from it on, the rows 3 to 7 come back
        // and `before` is 2, which is also the index of row 5.
        before += row.front().bytes == "1";
        row.erase(row.begin());
        row = widened(shape, std::move(row));
    }
    return rows;
}

KeysetReader::Ends KeysetReader::ends(int count, const QByteArrayList& also,
                                      const std::vector<SqlParameter>& alsoParameters, const Around* around,
                                      bool withFirst)
{
    // A first column tells the parts apart: 0 the first rows, 1 the last,
    // 2 and 3 those from and before the key.
    SqlStatement statement{{}, alsoParameters};
    // The parts may overlap: of the keys 1 to 5 with `count` 3, row 3 is both among the first and
    // among the last. The tag keeps the two apart, and the caller has to deal with the overlap.
    QByteArrayList parts;
    if (withFirst)
        parts << table_.selectInKeyOrder(selection_, {nullptr, nullptr, false, count}, statement.values, "0");
    parts << table_.selectInKeyOrder(selection_, {nullptr, nullptr, true, count}, statement.values, "1");
    if (around) {
        parts << table_.selectInKeyOrder(selection_, {">=", &around->key, false, around->countFrom}, statement.values, "2");
        parts << table_.selectInKeyOrder(selection_, {"<", &around->key, true, around->countBefore}, statement.values, "3");
    }
    // The values of `also` were put in the list first, then those of each part, and the
    // placeholders have to follow the same order.
    statement.text = table_.unionByPart(parts, also);
    const std::vector<Record> rows = read(statement, ColumnFacts::NameAndKind, 1);
    const RecordShape shape(table_.columns());
    Ends ends;
    std::vector<Record> from;
    for (const Record& row : rows) {
        // A row holds the tag, the table's columns, the extra column if there is one, then the
        // values of `also`. With two of those and 6 values in all, the columns are values 1 to 3.
        // When no row comes back, `ends.also` stays empty.
        const auto columnsEnd = row.end() - also.size();
        if (ends.also.empty())
            ends.also.assign(columnsEnd, row.end());
        Record read = widened(shape, Record(row.begin() + 1, columnsEnd));
        const QByteArray& part = row.front().bytes;
        (part == "0" ? ends.first : part == "1" ? ends.last : part == "2" ? from : ends.around)
            .push_back(std::move(read));
    }
    // Taken while only the rows before the key are in the list; those from the key on are added
    // after them, which puts the whole in key order.
    ends.aroundBefore = int(ends.around.size());
    ends.around.insert(ends.around.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    return ends;
}

std::vector<Record> KeysetReader::read(const SqlStatement& statement, ColumnFacts facts, unsigned tagColumns)
{
    const std::vector<ColumnInfo>& columns = table_.columns();
    const RecordShape shape(columns);
    DbConnection::ResultCheck check;
    if (noticesChanges_)
        check = [&](const PreparedStatement& result) {
            const std::vector<size_t>& read = shape.readColumns();
            // More columns than the table's are fine: the extra column and the values of `also`
            // come after them.
            bool same = result.resultColumnCount() >= tagColumns + read.size();
            for (size_t j = 0; same && j < read.size(); ++j)
                same = showsColumn(result.resultColumns()[tagColumns + j], columns[read[j]], facts, true);
            if (!same)
                throw TableChanged(StoreErrors::tableChanged(table_.tableName()));
        };
    std::vector<Record> rows;
    try {
        rows = table_.query(statement, check);
    } catch (const TableChanged&) {
        throw;
    } catch (const DossavaError& error) {
        // A column named here has been dropped or renamed.
        if (noticesChanges_ && error.serverErrorNumber() == ER_BAD_FIELD_ERROR)
            throw TableChanged(error);
        // Without noticeChanges(), an unknown column also reaches the caller as the server's own
        // error.
        throw;
    }
    // Tagged rows are left as they are: the tag in front would shift each value by one place, so
    // the caller removes it first.
    if (tagColumns == 0)
        for (Record& row : rows)
            row = widened(shape, std::move(row));
    return rows;
}

Record KeysetReader::widened(const RecordShape& shape, Record row) const
{
    std::optional<CellValue> extra;
    // The extra value is the last one and belongs to no column of the table, so it is set aside
    // while the shape widens the row, then put back at the end.
    if (!selection_.extra.isEmpty()) {
        extra = std::move(row.back());
        row.pop_back();
    }
    row = shape.widened(std::move(row));
    if (extra)
        row.push_back(std::move(*extra));
    return row;
}
