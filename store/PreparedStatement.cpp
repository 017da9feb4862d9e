#include "store/PreparedStatement.h"

#include "store/StoreErrors.h"

#include <mysql.h>
#include <mysqld_error.h>

#include <algorithm>

namespace {

// Values above this size are streamed; each chunk is a packet of its own.
constexpr qsizetype longDataThreshold = 64 * 1024;

bool isStreamed(const SqlParameter& parameter)
{
    return parameter.source || (!parameter.value.isNull && parameter.value.bytes.size() > longDataThreshold);
}

// Tells the observer of a statement's transfer, from the first chunk until
// the server has answered, whichever way the statement ends.
class ObservedTransfer {
public:
    ObservedTransfer(TransferObserver* observer, qint64 total) : observer_(total > 0 ? observer : nullptr)
    {
        if (observer_)
            observer_->started(total);
    }
    ~ObservedTransfer()
    {
        if (observer_)
            observer_->finished();
    }
    ObservedTransfer(const ObservedTransfer&) = delete;
    ObservedTransfer& operator=(const ObservedTransfer&) = delete;

private:
    TransferObserver* observer_;
};

}

qint64 PreparedStatement::streamedBytes(const std::vector<SqlParameter>& parameters)
{
    qint64 total = 0;
    for (const SqlParameter& parameter : parameters)
        if (isStreamed(parameter))
            total += parameter.source ? parameter.source->size() : parameter.value.bytes.size();
    return total;
}

PreparedStatement::PreparedStatement(MYSQL* connection, QByteArray sql, qint64 maxAllowedPacket)
    : connection_(connection), sql_(std::move(sql)), maxAllowedPacket_(maxAllowedPacket)
{
    MYSQL_STMT* raw = mysql_stmt_init(connection);
    if (!raw)
        throw StoreErrors::sqlError(connection);
    statement_.reset(raw);
}

bool PreparedStatement::isPrepared() const
{
    enum mysql_stmt_state state = MYSQL_STMT_INITTED;
    mysql_stmt_attr_get(statement_.get(), STMT_ATTR_STATE, &state);
    return state >= MYSQL_STMT_PREPARED;
}

void PreparedStatement::prepare()
{
    if (mysql_stmt_prepare(statement_.get(), sql_.constData(), static_cast<unsigned long>(sql_.size())))
        throw StoreErrors::sqlError(statement_.get());
}

void PreparedStatement::execute(const std::vector<SqlParameter>& parameters)
{
    // Every statement is auto-committed, so one that lost a conflict (on a
    // Galera cluster, to a write through another node, even after the
    // server's own retry) was rolled back whole and may run once more.
    const ObservedTransfer transfer(observer_, prepareForStreaming(parameters));
    for (bool retried = false;; retried = true) {
        if (!sendAndExecute(parameters))
            return;
        if (retried || mysql_stmt_errno(statement_.get()) != ER_LOCK_DEADLOCK)
            throw StoreErrors::sqlError(statement_.get());
    }
}

WriteOutcome PreparedStatement::write(const std::vector<SqlParameter>& parameters)
{
    // As execute(); a write that returns rows hears of a lost conflict only
    // as its rows are read, and then runs once more too.
    const ObservedTransfer transfer(observer_, prepareForStreaming(parameters));
    for (bool retried = false;; retried = true) {
        if (sendAndExecute(parameters)) {
            if (retried || mysql_stmt_errno(statement_.get()) != ER_LOCK_DEADLOCK)
                throw StoreErrors::sqlError(statement_.get());
            continue;
        }
        WriteOutcome outcome{affectedRows(), insertId(), {}};
        if (resultColumnCount() == 0)
            return outcome;
        try {
            outcome.rows = fetchAll();
            return outcome;
        } catch (const DossavaError& error) {
            discardResult();
            if (retried || error.serverErrorNumber() != ER_LOCK_DEADLOCK)
                throw;
        }
    }
}

qint64 PreparedStatement::prepareForStreaming(const std::vector<SqlParameter>& parameters)
{
    const qint64 streamed = streamedBytes(parameters);
    // A streamed value is sent to a statement the server knows already.
    if (streamed > 0 && !isPrepared())
        prepare();
    return streamed;
}

bool PreparedStatement::sendAndExecute(const std::vector<SqlParameter>& parameters)
{
    MYSQL_STMT* statement = statement_.get();
    std::vector<MYSQL_BIND> binds(parameters.size());
    std::vector<unsigned long> lengths(parameters.size());
    std::vector<long long> numbers(parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i) {
        const SqlParameter& parameter = parameters[i];
        MYSQL_BIND& bind = binds[i];
        if (parameter.value.isNull && !parameter.source) {
            bind.buffer_type = MYSQL_TYPE_NULL;
        } else if (parameter.number) {
            numbers[i] = parameter.value.bytes.toLongLong();
            bind.buffer_type = MYSQL_TYPE_LONGLONG;
            bind.buffer = &numbers[i];
        } else {
            bind.buffer_type = parameter.binary ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
            if (isStreamed(parameter))
                continue;
            lengths[i] = static_cast<unsigned long>(parameter.value.bytes.size());
            bind.buffer = const_cast<char*>(parameter.value.bytes.constData());
            bind.buffer_length = lengths[i];
            bind.length = &lengths[i];
        }
    }
    const bool prepared = isPrepared();
    // Not prepared yet, the statement cannot tell how many values it takes.
    if (!prepared) {
        const unsigned count = unsigned(parameters.size());
        mysql_stmt_attr_set(statement, STMT_ATTR_PREBIND_PARAMS, &count);
    }
    if (!binds.empty() && mysql_stmt_bind_param(statement, binds.data()))
        return true;
    // The server forgets streamed values once it has run the statement, so a
    // second run sends them again.
    qint64 sent = 0;
    try {
        for (size_t i = 0; i < parameters.size(); ++i) {
            const SqlParameter& parameter = parameters[i];
            if (!isStreamed(parameter))
                continue;
            BytesInPieces inMemory(parameter.value.bytes);
            PieceSource& source = parameter.source ? *parameter.source : inMemory;
            source.rewind();
            sendLongData(unsigned(i), source, sent);
        }
    } catch (...) {
        // The values sent so far would be joined by the next run's.
        mysql_stmt_reset(statement_.get());
        throw;
    }
    if (observer_)
        observer_->executing();
    // Prepared and run in one round trip: the client library sends both
    // requests before it reads an answer (and on a server that cannot take
    // them together, sends them one after the other).
    if (!prepared)
        return mariadb_stmt_execute_direct(statement, sql_.constData(), size_t(sql_.size())) != 0;
    return mysql_stmt_execute(statement) != 0;
}

void PreparedStatement::sendLongData(unsigned index, PieceSource& source, qint64& sent)
{
    // Each chunk travels in a packet of its own, with a few bytes of header,
    // and the server drops the connection on a packet at its limit.
    const qsizetype chunk =
        maxAllowedPacket_ > 0 ? std::min(longDataChunk, qsizetype(maxAllowedPacket_ / 2)) : longDataChunk;
    for (QByteArrayView piece; !(piece = source.next(chunk)).isEmpty();) {
        if (mysql_stmt_send_long_data(statement_.get(), index, piece.data(), static_cast<unsigned long>(piece.size())))
            throw StoreErrors::sqlError(statement_.get());
        sent += piece.size();
        if (observer_)
            observer_->advanced(sent);
    }
}

quint64 PreparedStatement::affectedRows() const
{
    return mysql_stmt_affected_rows(statement_.get());
}

quint64 PreparedStatement::insertId() const
{
    return mysql_stmt_insert_id(statement_.get());
}

unsigned PreparedStatement::resultColumnCount() const
{
    return mysql_stmt_field_count(statement_.get());
}

const MYSQL_FIELD* PreparedStatement::resultColumns() const
{
    return mariadb_stmt_fetch_fields(statement_.get());
}

DossavaError PreparedStatement::fetchError() const
{
    // The client library leaves an error that came instead of a row (a write
    // that returns rows and failed, a connection lost) on the connection.
    if (mysql_stmt_errno(statement_.get()))
        return StoreErrors::sqlError(statement_.get());
    return StoreErrors::sqlError(connection_);
}

void PreparedStatement::discardResult() noexcept
{
    mysql_stmt_free_result(statement_.get());
}

std::vector<Record> PreparedStatement::fetchAll()
{
    MYSQL_STMT* statement = statement_.get();
    const unsigned columnCount = mysql_stmt_field_count(statement);
    std::vector<MYSQL_BIND> binds(columnCount);
    std::vector<unsigned long> lengths(columnCount);
    std::vector<my_bool> nulls(columnCount);
    // Zero-length buffers: each fetch only reports the lengths, and the values
    // are then read column by column into buffers of the right size.
    for (unsigned i = 0; i < columnCount; ++i) {
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        binds[i].length = &lengths[i];
        binds[i].is_null = &nulls[i];
    }
    if (columnCount && mysql_stmt_bind_result(statement, binds.data()))
        throw StoreErrors::sqlError(statement);

    std::vector<Record> rows;
    for (;;) {
        const int status = mysql_stmt_fetch(statement);
        if (status == MYSQL_NO_DATA)
            break;
        if (status == 1)
            throw fetchError();
        Record row(columnCount);
        for (unsigned i = 0; i < columnCount; ++i) {
            if (nulls[i])
                continue;
            QByteArray value(qsizetype(lengths[i]), Qt::Uninitialized);
            MYSQL_BIND column{};
            column.buffer_type = MYSQL_TYPE_STRING;
            column.buffer = value.data();
            column.buffer_length = lengths[i];
            if (lengths[i] && mysql_stmt_fetch_column(statement, &column, i, 0))
                throw StoreErrors::sqlError(statement);
            row[i] = CellValue::of(std::move(value));
        }
        rows.push_back(std::move(row));
    }
    mysql_stmt_free_result(statement);
    return rows;
}

bool PreparedStatement::streamFirstValue(qsizetype piece, const std::function<void(const char*, qsizetype)>& take)
{
    // Unbuffered: the row stays in the connection's network buffer, the one
    // copy of the value in memory, and is handed on from there a piece at a
    // time. That buffer keeps its size until the connection closes.
    MYSQL_STMT* statement = statement_.get();
    unsigned long length = 0;
    my_bool isNull = 0;
    MYSQL_BIND bind{};
    bind.buffer_type = MYSQL_TYPE_BLOB;
    bind.length = &length;
    bind.is_null = &isNull;
    if (mysql_stmt_bind_result(statement, &bind))
        throw StoreErrors::sqlError(statement);
    const int status = mysql_stmt_fetch(statement);
    if (status == MYSQL_NO_DATA)
        return false;
    if (status == 1)
        throw fetchError();
    QByteArray buffer(std::min(piece, qsizetype(length)), Qt::Uninitialized);
    for (unsigned long offset = 0; !isNull && offset < length;) {
        MYSQL_BIND column{};
        column.buffer_type = MYSQL_TYPE_BLOB;
        column.buffer = buffer.data();
        column.buffer_length = static_cast<unsigned long>(std::min(buffer.size(), qsizetype(length - offset)));
        if (mysql_stmt_fetch_column(statement, &column, 0, offset))
            throw StoreErrors::sqlError(statement);
        take(buffer.constData(), qsizetype(column.buffer_length));
        offset += column.buffer_length;
    }
    mysql_stmt_free_result(statement);
    return true;
}
