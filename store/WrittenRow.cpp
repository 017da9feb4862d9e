#include "store/WrittenRow.h"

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

WriteOutcome run(st_mysql* connection, const QByteArray& sql, const std::vector<SqlParameter>& parameters,
                 qint64 maxAllowedPacket, TransferObserver* observer)
{
    PreparedStatement statement(connection, sql, maxAllowedPacket);
    statement.setObserver(observer);
    return statement.write(parameters);
}

}

WriteOutcome executeWrite(DbConnection& connection, const QByteArray& sql, const std::vector<SqlParameter>& parameters)
{
    const qint64 total = PreparedStatement::streamedBytes(parameters);
    if (total <= workerTransferBytes)
        return connection.write(sql, parameters);
    // The worker connects to the server this connection is on, found alive first.
    connection.ensureAlive();
    WriteOutcome outcome;
    WorkerTransfer transfer(connection, TransferDirection::ToServer, total, connection.transferObserver());
    transfer.run([&](st_mysql* worker, WorkerTransfer& self) {
        WorkerSide counter(self);
        outcome = run(worker, sql, parameters, connection.maxAllowedPacket(), &counter);
    });
    return outcome;
}
