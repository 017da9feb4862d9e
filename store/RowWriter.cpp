#include "store/RowWriter.h"

#include "store/StoreErrors.h"
#include "store/WorkerTransfer.h"

namespace {

// The statement's own account of the chunks it sent, handed to the worker's
// figure; the window hears of it through the worker transfer instead.
class WorkerSide : public TransferObserver {
public:
    explicit WorkerSide(WorkerTransfer& transfer) : transfer_(transfer) {}
    void started(qint64) override {}
    void advanced(qint64 sentBytes) override { transfer_.counted(sentBytes); }
    void finished() noexcept override {}
    void executing() override { transfer_.reached(WorkerStep::Executing); }

private:
    WorkerTransfer& transfer_;
};

}

RowWriter::RowWriter(DbConnection& connection, QString tableName, const std::vector<ColumnInfo>& columns)
    : table_(connection, tableName, columns)
{
}

void RowWriter::checkSize(const std::vector<SqlParameter>& parameters) const
{
    // The server takes a streamed value of up to max_allowed_packet bytes and
    // refuses a larger one at execution; refusing it here, before anything is
    // sent, spares the upload and says why in words the user can act on.
    const qint64 limit = table_.connection().maxAllowedPacket();
    for (const SqlParameter& parameter : parameters)
        if (limit > 0 && parameter.value.bytes.size() > limit)
            throw StoreErrors::valueTooLarge(parameter.value.bytes.size(), limit);
}

WriteOutcome RowWriter::executeWrite(const SqlStatement& statement)
{
    const qint64 total = PreparedStatement::streamedBytes(statement.values);
    if (total <= workerTransferBytes)
        return table_.write(statement);
    // The worker connects to the server this connection is on, found alive first.
    DbConnection& connection = table_.connection();
    connection.ensureAlive();
    WriteOutcome outcome;
    WorkerTransfer transfer(connection, TransferDirection::ToServer, total, connection.transferObserver());
    transfer.run([&](st_mysql* worker, WorkerTransfer& self) {
        WorkerSide counter(self);
        PreparedStatement once(worker, statement.text, connection.maxAllowedPacket());
        once.setObserver(&counter);
        outcome = once.write(statement.values);
    });
    return outcome;
}

Record RowWriter::insert(const Record& values)
{
    // The record shows the row as the server stored it: its defaults and
    // generated values, so it can be found again to be changed or deleted.
    // Where the server can, the INSERT itself returns them.
    const std::vector<size_t> stored = columnsReadBack(values);
    if (!table_.insertReturnsRows() || stored.empty()) {
        const SqlStatement statement = table_.insert(values);
        checkSize(statement.values);
        return readBack(values, executeWrite(statement).insertId);
    }
    const SqlStatement statement = table_.insert(values, stored);
    checkSize(statement.values);
    return asStored(values, stored, executeWrite(statement).rows);
}

std::vector<size_t> RowWriter::columnsReadBack(const Record& sent) const
{
    // Large objects that were sent are not read back: they are what was sent.
    // One the rows are read without is not read here either: it stays on the
    // server until a command needs it.
    const std::vector<ColumnInfo>& columns = table_.columns();
    std::vector<size_t> reread;
    for (size_t i = 0; i < columns.size(); ++i)
        if (!columns[i].staysOnServer && !(columns[i].isLargeObject() && !sent[i].isNull))
            reread.push_back(i);
    return reread;
}

Record RowWriter::asStored(Record located, const std::vector<size_t>& reread, const std::vector<Record>& rows) const
{
    const std::vector<ColumnInfo>& columns = table_.columns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].staysOnServer && located[i].isNull)
            located[i] = CellValue::keptOnServer();
    if (rows.size() != 1)
        return located;
    for (size_t j = 0; j < reread.size(); ++j)
        located[reread[j]] = rows.front()[j];
    return located;
}

Record RowWriter::readBack(const Record& sent, quint64 insertId)
{
    Record located = sent;
    SqlStatement select;
    const QByteArray where = table_.insertedRowMatch(located, insertId, select.values);
    if (where.isEmpty())
        return sent;
    const std::vector<size_t> reread = columnsReadBack(sent);
    select.text = table_.selectFrom(table_.columnList(reread)) + where;
    std::vector<Record> rows;
    try {
        rows = table_.query(select);
    } catch (const DossavaError&) {
        // The row is stored already; failing the post now would have the
        // user store it a second time.
    }
    return asStored(std::move(located), reread, rows);
}

std::vector<size_t> RowWriter::update(const Record& original, const Record& values)
{
    // Without a key the row is found by every value read already.
    const SqlTable::Guard guard =
        table_.keyOrder().keyColumnCount() > 0 ? SqlTable::Guard::AsRead : SqlTable::Guard::None;
    if (tryUpdate(original, values, guard))
        return {};
    if (guard == SqlTable::Guard::None)
        throw StoreErrors::rowToStoreGone();
    const std::vector<size_t> conflicts = changedOnBothSides(original, values);
    if (!conflicts.empty())
        return conflicts;
    // The other user's changes agree with this one's, or were undone: store
    // while that still holds.
    if (tryUpdate(original, values, SqlTable::Guard::AsReadOrAsNew))
        return {};
    // Changed again as it was looked at: every column this user changed is in question.
    return table_.comparableColumns(original, SqlTable::changedColumns(original, values));
}

void RowWriter::overwrite(const Record& original, const Record& values)
{
    if (!tryUpdate(original, values, SqlTable::Guard::None))
        throw StoreErrors::rowToStoreGone();
}

bool RowWriter::tryUpdate(const Record& original, const Record& values, SqlTable::Guard guard)
{
    if (SqlTable::changedColumns(original, values).empty())
        return true;
    const SqlStatement statement = table_.update(original, values, guard);
    checkSize(statement.values);
    // The connection counts matched rows, not changed ones, so a row that
    // already held these values still counts.
    return executeWrite(statement).affectedRows != 0;
}

std::vector<size_t> RowWriter::changedOnBothSides(const Record& original, const Record& values)
{
    const std::vector<size_t> compared =
        table_.comparableColumns(original, SqlTable::changedColumns(original, values));
    const SqlStatement statement = table_.holdsEither(original, values, compared);
    checkSize(statement.values);
    const std::vector<Record> rows = table_.query(statement);
    if (rows.empty())
        throw StoreErrors::rowToStoreGone();
    std::vector<size_t> conflicts;
    for (size_t j = 0; j < compared.size(); ++j)
        if (rows.front()[j].bytes == "0")
            conflicts.push_back(compared[j]);
    return conflicts;
}

void RowWriter::remove(const Record& original)
{
    const WriteOutcome outcome = table_.write(table_.remove(original));
    // By key, no row means it is gone already, as the user asked. Without a
    // key it may as well mean another user changed it, and then it is still there.
    if (table_.keyOrder().keyColumnCount() == 0 && outcome.affectedRows == 0)
        throw StoreErrors::rowToDeleteGone();
}
