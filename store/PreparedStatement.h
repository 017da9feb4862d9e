#pragma once

#include "common/PieceSource.h"
#include "store/CellValue.h"
#include "store/MysqlHandles.h"
#include "store/TransferObserver.h"

#include <QByteArray>

#include <functional>
#include <vector>

// A value bound to a statement's placeholder. Binary values travel as BLOB
// bytes, the rest as text in the connection's character set.
struct SqlParameter {
    CellValue value;
    bool binary = false;
    // A value read in pieces as it is sent (a file), never held whole; it
    // takes the place of `value`. Not owned.
    PieceSource* source = nullptr;
};

// One server-side prepared statement. Values never become part of the SQL
// text; large ones are streamed in chunks rather than copied into one packet.
class PreparedStatement {
public:
    // The most a streamed value sends in one packet.
    static constexpr qsizetype longDataChunk = 1024 * 1024;

    // `maxAllowedPacket` is the server's packet limit (0: unknown); no
    // streamed chunk may reach it.
    PreparedStatement(st_mysql* connection, const QByteArray& sql, qint64 maxAllowedPacket = 0);

    // The bytes of the values that execute() streams in chunks.
    static qint64 streamedBytes(const std::vector<SqlParameter>& parameters);

    // Told about execute()s that stream values; null for none.
    void setObserver(TransferObserver* observer) { observer_ = observer; }
    // A source that fails part-way raises its own error, and what it had sent
    // is dropped on the server, so the statement can run again.
    void execute(const std::vector<SqlParameter>& parameters);
    quint64 affectedRows() const;
    quint64 insertId() const;

    // Every row of the result of the last execute(), each column as the text
    // the server would send for it in a plain query.
    std::vector<Record> fetchAll();

    // The first column of the result's first row, handed to `take` in pieces
    // of at most `piece` bytes as the row is read, without a copy of the
    // whole value; false when there is no row.
    bool streamFirstValue(qsizetype piece, const std::function<void(const char*, qsizetype)>& take);

private:
    // True when the statement failed; its error stays on the statement.
    bool sendAndExecute(const std::vector<SqlParameter>& parameters);
    void sendLongData(unsigned index, PieceSource& source, qint64& sent);

    st_mysql* connection_;
    MysqlStatementHandle statement_;
    qint64 maxAllowedPacket_;
    TransferObserver* observer_ = nullptr;
};
