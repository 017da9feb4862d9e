#pragma once

#include "common/DossavaError.h"
#include "common/PieceSource.h"
#include "store/CellValue.h"
#include "store/MysqlHandles.h"
#include "store/TransferObserver.h"

#include <QByteArray>

#include <functional>
#include <vector>

struct st_mysql_field;

// A value bound to a statement's placeholder. Binary values travel as BLOB
// bytes, numbers (a LIMIT) as integers, the rest as text in the connection's
// character set.
struct SqlParameter {
    CellValue value;
    bool binary = false;
    // A value read in pieces as it is sent (a file), never held whole; it
    // takes the place of `value`. Not owned.
    PieceSource* source = nullptr;
    bool number = false;

    static SqlParameter count(qint64 rows) { return {CellValue::of(QByteArray::number(rows)), false, nullptr, true}; }
};

// What the server answered to a statement that writes: the rows it matched,
// the value it generated, and the rows a write returns (INSERT … RETURNING).
struct WriteOutcome {
    quint64 affectedRows = 0;
    quint64 insertId = 0;
    std::vector<Record> rows;
};

// One server-side prepared statement. Values never become part of the SQL
// text; large ones are streamed in chunks rather than copied into one packet.
// It is prepared by its first run, in the same round trip as that run where
// the server allows (MariaDB), and may then run again with other values.
class PreparedStatement {
public:
    // The most a streamed value sends in one packet.
    static constexpr qsizetype longDataChunk = 1024 * 1024;

    // Nothing is sent yet. `maxAllowedPacket` is the server's packet limit
    // (0: unknown); no streamed chunk may reach it.
    PreparedStatement(st_mysql* connection, QByteArray sql, qint64 maxAllowedPacket = 0);
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    // The bytes of the values that execute() streams in chunks.
    static qint64 streamedBytes(const std::vector<SqlParameter>& parameters);

    // Told about execute()s that stream values; null for none.
    void setObserver(TransferObserver* observer) { observer_ = observer; }
    // A source that fails part-way raises its own error, and what it had sent
    // is dropped on the server, so the statement can run again.
    void execute(const std::vector<SqlParameter>& parameters);
    // Runs a statement that writes and reads all it answered.
    WriteOutcome write(const std::vector<SqlParameter>& parameters);
    quint64 affectedRows() const;
    quint64 insertId() const;

    // The columns of the last execute()'s result as the server described
    // them in its answer (for store/*.cpp, through ColumnFromServer.h); none
    // for a statement that returns no rows.
    unsigned resultColumnCount() const;
    const st_mysql_field* resultColumns() const;

    // Every row of the result of the last execute(), each column as the text
    // the server would send for it in a plain query.
    std::vector<Record> fetchAll();

    // The first column of the result's first row, handed to `take` in pieces
    // of at most `piece` bytes as the row is read, without a copy of the
    // whole value; false when there is no row.
    bool streamFirstValue(qsizetype piece, const std::function<void(const char*, qsizetype)>& take);

    // Reads and drops what is left of the last result, so that the
    // connection can run its next statement.
    void discardResult() noexcept;

private:
    bool isPrepared() const;
    void prepare();
    // The bytes execute() will stream, with the statement prepared for them.
    qint64 prepareForStreaming(const std::vector<SqlParameter>& parameters);
    DossavaError fetchError() const;
    // True when the statement failed; its error stays on the statement.
    bool sendAndExecute(const std::vector<SqlParameter>& parameters);
    void sendLongData(unsigned index, PieceSource& source, qint64& sent);

    st_mysql* connection_;
    QByteArray sql_;
    MysqlStatementHandle statement_;
    qint64 maxAllowedPacket_;
    TransferObserver* observer_ = nullptr;
};
