#include "store/KeysetReader.h"

#include "store/ColumnFromServer.h"
#include "store/PreparedStatement.h"
#include "store/ReadColumns.h"
#include "store/SqlText.h"
#include "store/StoreErrors.h"

#include <mysqld_error.h>

#include <QByteArrayList>

#include <algorithm>
#include <optional>

KeysetReader::KeysetReader(DbConnection& connection, const QString& tableName, const std::vector<ColumnInfo>& columns)
    : connection_(&connection), tableName_(tableName), columns_(columns), order_(columns)
{
}

KeysetReader::KeysetReader(st_mysql* worker, const QString& tableName, const std::vector<ColumnInfo>& columns)
    : worker_(worker), tableName_(tableName), columns_(columns), order_(columns)
{
}

void KeysetReader::setCondition(QByteArray condition, std::vector<SqlParameter> parameters)
{
    condition_ = std::move(condition);
    conditionParameters_ = std::move(parameters);
}

void KeysetReader::setExtraColumn(QByteArray expression, std::vector<SqlParameter> parameters)
{
    extraColumn_ = std::move(expression);
    extraParameters_ = std::move(parameters);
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

QByteArray KeysetReader::select(const Part& part, std::vector<SqlParameter>& parameters, const QByteArray& tag) const
{
    // Placeholders in the order the statement names them: select list first.
    parameters.insert(parameters.end(), extraParameters_.begin(), extraParameters_.end());
    parameters.insert(parameters.end(), conditionParameters_.begin(), conditionParameters_.end());
    QByteArrayList conditions;
    if (!condition_.isEmpty())
        conditions << condition_;
    if (part.key)
        conditions << order_.comparison(part.op, *part.key, parameters);
    QByteArray sql = "SELECT " + (tag.isEmpty() ? QByteArray() : tag + " AS dossava_part, ") + readColumnList(columns_) +
                     (extraColumn_.isEmpty() ? QByteArray() : ", " + extraColumn_ + " AS dossava_extra") + " FROM " +
                     quotedIdentifier(tableName_);
    if (!conditions.isEmpty())
        sql += " WHERE " + conditions.join(" AND ");
    // The number of rows is a value too, so that one statement serves every
    // window size and stays prepared.
    parameters.push_back(SqlParameter::count(std::max(part.count, 1)));
    return sql + order_.orderBy(part.descending) + " LIMIT ?";
}

std::vector<Record> KeysetReader::read(const Part& part)
{
    std::vector<SqlParameter> parameters;
    const QByteArray sql = select(part, parameters);
    std::vector<Record> rows = read(sql, parameters, ColumnFacts::All);
    if (part.descending)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

std::vector<Record> KeysetReader::around(const Record& key, int countBefore, int countFrom, int& before)
{
    // Both directions in one statement: the rows before the key are read
    // backwards from it, and the whole is put in key order on the server. A
    // first column tells which part each row comes from.
    std::vector<SqlParameter> parameters;
    const QByteArray from = select({">=", &key, false, countFrom}, parameters, "0");
    const QByteArray back = select({"<", &key, true, countBefore}, parameters, "1");
    const QByteArray sql = "SELECT * FROM ((" + from + ") UNION ALL (" + back + ")) AS around" + order_.orderBy(false);
    std::vector<Record> rows = read(sql, parameters, ColumnFacts::NameAndKind, 1);
    const RecordShape shape(columns_);
    before = 0;
    for (Record& row : rows) {
        before += row.front().bytes == "1";
        row.erase(row.begin());
        row = widened(shape, std::move(row));
    }
    return rows;
}

KeysetReader::Ends KeysetReader::ends(int count, const QByteArrayList& also,
                                      const std::vector<SqlParameter>& alsoParameters, const Around* around)
{
    // A first column tells the parts apart: 0 the first rows, 1 the last,
    // 2 and 3 those from and before the key.
    std::vector<SqlParameter> parameters = alsoParameters;
    QByteArrayList parts{select({nullptr, nullptr, false, count}, parameters, "0"),
                         select({nullptr, nullptr, true, count}, parameters, "1")};
    if (around) {
        parts << select({">=", &around->key, false, around->countFrom}, parameters, "2");
        parts << select({"<", &around->key, true, around->countBefore}, parameters, "3");
    }
    const QByteArray sql = "SELECT ends.*, " + also.join(", ") + " FROM ((" + parts.join(") UNION ALL (") +
                           ")) AS ends ORDER BY dossava_part, " + order_.keyColumnList();
    const std::vector<Record> rows = read(sql, parameters, ColumnFacts::NameAndKind, 1);
    const RecordShape shape(columns_);
    Ends ends;
    std::vector<Record> from;
    for (const Record& row : rows) {
        const auto columnsEnd = row.end() - also.size();
        if (ends.also.empty())
            ends.also.assign(columnsEnd, row.end());
        Record read = widened(shape, Record(row.begin() + 1, columnsEnd));
        const QByteArray& part = row.front().bytes;
        (part == "0" ? ends.first : part == "1" ? ends.last : part == "2" ? from : ends.around)
            .push_back(std::move(read));
    }
    ends.aroundBefore = int(ends.around.size());
    ends.around.insert(ends.around.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    return ends;
}

std::vector<Record> KeysetReader::read(const QByteArray& sql, const std::vector<SqlParameter>& parameters,
                                       ColumnFacts facts, unsigned tagColumns)
{
    const RecordShape shape(columns_);
    DbConnection::ResultCheck check;
    if (noticesChanges_)
        check = [&](const PreparedStatement& statement) {
            const std::vector<size_t>& read = shape.readColumns();
            bool same = statement.resultColumnCount() >= tagColumns + read.size();
            for (size_t j = 0; same && j < read.size(); ++j)
                same = showsColumn(statement.resultColumns()[tagColumns + j], columns_[read[j]], facts, true);
            if (!same)
                throw TableChanged(StoreErrors::tableChanged(tableName_));
        };
    std::vector<Record> rows;
    try {
        rows = connection_ ? connection_->read(sql, parameters, check) : readOnWorker(sql, parameters, check);
    } catch (const TableChanged&) {
        throw;
    } catch (const DossavaError& error) {
        // A column named here has been dropped or renamed.
        if (noticesChanges_ && error.serverErrorNumber() == ER_BAD_FIELD_ERROR)
            throw TableChanged(error);
        throw;
    }
    if (tagColumns == 0)
        for (Record& row : rows)
            row = widened(shape, std::move(row));
    return rows;
}

Record KeysetReader::widened(const RecordShape& shape, Record row) const
{
    std::optional<CellValue> extra;
    if (!extraColumn_.isEmpty()) {
        extra = std::move(row.back());
        row.pop_back();
    }
    row = shape.widened(std::move(row));
    if (extra)
        row.push_back(std::move(*extra));
    return row;
}

std::vector<Record> KeysetReader::readOnWorker(const QByteArray& sql, const std::vector<SqlParameter>& parameters,
                                               const DbConnection::ResultCheck& check)
{
    // A worker's connection lives for one batch: nothing to keep prepared.
    PreparedStatement statement(worker_, sql);
    statement.execute(parameters);
    if (check)
        check(statement);
    return statement.fetchAll();
}
