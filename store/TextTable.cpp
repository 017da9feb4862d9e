/*
 * Runs a work queue in documentos_texto, whose rows share their codigo with the entries of
 * documentos. Rows are added for entries that have none, then a worker claims one for a limited
 * time, reads its file and either stores an outcome or releases the claim. The lease lives in the
 * row itself, as an owner and an expiry, so copies of the program coordinate through the server
 * alone. Storing checks the owner and the version seen when claiming, so a result for a row that
 * has moved on is not written.
 */
#include "store/TextTable.h"

#include "store/PreparedStatement.h"

namespace {

// Pieces small beside the files indexed, and beside the server's packet.
constexpr qsizetype filePiece = 1024 * 1024;

const QByteArray waitingStates = "estado = 'pendiente'";
const QByteArray waitingStatesWithOcr = "estado IN ('pendiente', 'falta_ocr')";

const QByteArray& waiting(bool withOcr)
{
    return withOcr ? waitingStatesWithOcr : waitingStates;
}

// A claim another copy gave up, or held past its lease, is free again.
const QByteArray unclaimed = "(reclamado_hasta IS NULL OR reclamado_hasta < NOW())";

SqlParameter value(const QByteArray& bytes)
{
    return {CellValue::of(bytes), false};
}

SqlParameter number(qint64 number)
{
    return value(QByteArray::number(number));
}

std::vector<Record> query(DbConnection& connection, const QByteArray& sql, const std::vector<SqlParameter>& parameters)
{
    PreparedStatement statement(connection.handle(), sql, connection.maxAllowedPacket());
    statement.execute(parameters);
    return statement.fetchAll();
}

// The rows a change found.
quint64 change(DbConnection& connection, const QByteArray& sql, const std::vector<SqlParameter>& parameters)
{
    PreparedStatement statement(connection.handle(), sql, connection.maxAllowedPacket());
    statement.execute(parameters);
    return statement.affectedRows();
}

}

const QString TextTable::tableName = QStringLiteral("documentos_texto");

// The names written to estado; those for Pending and NeedsOcr must match the text in the waiting
// conditions above, or such rows would never be claimed.
QByteArray TextTable::stateName(State state)
{
    switch (state) {
    case State::Pending:
        return "pendiente";
    case State::Indexed:
        return "indexado";
    case State::NoText:
        return "sin_texto";
    case State::NoFile:
        return "sin_fichero";
    case State::NeedsOcr:
        return "falta_ocr";
    case State::Failed:
        break;
    }
    return "fallido";
}

// The owner is cut once, here, because claiming writes these bytes and storing and releasing
// compare them. Two owners alike in their first 64 characters count as the same one.
TextTable::TextTable(DbConnection& connection, QString owner)
    : connection_(connection), owner_(owner.left(64).toUtf8())
{
}

bool TextTable::exists()
{
    connection_.ensureAlive();
    return !query(connection_,
                "SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?",
                {value(tableName.toUtf8())})
                .empty();
}

int TextTable::addMissingEntries(int limit)
{
    // A plain read first: it locks no row of `documentos`, which an
    // INSERT ... SELECT would do for as long as it scans.
    connection_.ensureAlive();
    // A limit of 0 or less still asks for one entry.
    const std::vector<Record> missing =
        query(connection_,
            "SELECT d.codigo FROM documentos d LEFT JOIN documentos_texto t ON t.codigo = d.codigo "
            "WHERE t.codigo IS NULL ORDER BY d.codigo LIMIT " + QByteArray::number(std::max(limit, 1)),
            {});
    int added = 0;
    for (const Record& row : missing) {
        // A row whose key was inserted by someone else since the read is ignored and adds 0, so
        // the total counts only the rows this call made.
        added += int(change(connection_, "INSERT IGNORE INTO documentos_texto (codigo) VALUES (?)",
                            {value(row.front().bytes)}));
    }
    return added;
}

qint64 TextTable::waitingCount(bool withOcr)
{
    connection_.ensureAlive();
    // Claimed rows are counted too, so this can be above 0 while a claim finds nothing free.
    const std::vector<Record> rows = query(connection_, "SELECT COUNT(*) FROM documentos_texto WHERE " + waiting(withOcr), {});
    return rows.empty() ? 0 : rows.front().front().bytes.toLongLong();
}

std::optional<TextTable::Claim> TextTable::claim(bool withOcr, int leaseSeconds, std::optional<qint64> entry)
{
    connection_.ensureAlive();
    // Read committed: the claim locks the rows it takes and no gap between
    // them, where a trigger inserting a new entry's row would wait.
    connection_.execute("SET TRANSACTION ISOLATION LEVEL READ COMMITTED");
    // The isolation level set above holds only for the next transaction, so this must follow it
    // directly.
    connection_.execute("START TRANSACTION");
    try {
        std::optional<Claim> claimed = claimIn(withOcr, leaseSeconds, entry);
        // Reached also when nothing was claimed, to end the transaction and let go of its locks.
        connection_.execute("COMMIT");
        return claimed;
    } catch (...) {
        // A failing rollback is swallowed so that the caller gets the error that stopped the
        // claim.
        try {
            connection_.execute("ROLLBACK");
        } catch (...) {
            // The connection is gone; the server rolled back with it.
        }
        throw;
    }
}

std::optional<TextTable::Claim> TextTable::claimIn(bool withOcr, int leaseSeconds, std::optional<qint64> entry)
{
    std::vector<SqlParameter> parameters;
    QByteArray sql = "SELECT codigo, version FROM documentos_texto WHERE " + waiting(withOcr) + " AND " + unclaimed;
    if (entry) {
        sql += " AND codigo = ?";
        parameters.push_back(number(*entry));
    }
    // The newest first: those are the ones people look for soonest.
    sql += " ORDER BY codigo DESC LIMIT 1 FOR UPDATE SKIP LOCKED";
    // Rows locked by another transaction are skipped, so copies asking at the same moment get
    // different rows instead of waiting for each other. Asking for one particular entry that is
    // locked gives no row.
    const std::vector<Record> rows = query(connection_, sql, parameters);
    if (rows.empty())
        return std::nullopt;
    const Claim found{rows.front()[0].bytes.toLongLong(), rows.front()[1].bytes.toULongLong()};
    // The row is locked, and the conditions are asked again all the same: a
    // statement run again after a lost conflict runs outside the transaction.
    const quint64 claimed = change(
        connection_,
        "UPDATE documentos_texto SET reclamado_por = ?, reclamado_hasta = NOW() + INTERVAL ? SECOND "
        "WHERE codigo = ? AND version = ? AND " + waiting(withOcr) + " AND " + unclaimed,
        {value(owner_), number(leaseSeconds), number(found.entry), number(qint64(found.version))});
    // Someone else got the row first. The caller sees the same empty result as for an empty queue,
    // though other rows may still be waiting.
    if (claimed == 0)
        return std::nullopt;
    return found;
}

std::optional<TextTable::EntryFile> TextTable::fileOf(const Claim& claim)
{
    connection_.ensureAlive();
    // Only the length of the content is asked for, so the size is known before the file is sent.
    // No row means the entry is gone from documentos.
    const std::vector<Record> rows =
        query(connection_, "SELECT ficherorutafisica, OCTET_LENGTH(ficherocontenido) FROM documentos WHERE codigo = ?",
            {number(claim.entry)});
    if (rows.empty())
        return std::nullopt;
    return EntryFile{QString::fromUtf8(rows.front()[0].bytes), rows.front()[1].bytes.toLongLong()};
}

// Neither the lease nor the version is checked here; a claim that no longer holds shows only when
// its result is stored.
bool TextTable::readFile(const Claim& claim, const std::function<void(const char*, qsizetype)>& take)
{
    connection_.ensureAlive();
    PreparedStatement statement(connection_.handle(), "SELECT ficherocontenido FROM documentos WHERE codigo = ?",
                                connection_.maxAllowedPacket());
    statement.execute({number(claim.entry)});
    return statement.streamFirstValue(filePiece, take);
}

// Returns false when the row no longer matches the claim: one taken at version 3 changes nothing
// once the row is at version 4. The expiry is not part of the condition, so a late result still
// counts if nobody else has claimed the row. Text is written only for Indexed; other states
// replace what was there.
bool TextTable::store(const Claim& claim, State state, const QByteArray& text, const QString& detail)
{
    connection_.ensureAlive();
    return change(connection_,
        "UPDATE documentos_texto SET estado = ?, texto = ?, detalle = ?, reclamado_por = NULL, "
        "reclamado_hasta = NULL WHERE codigo = ? AND version = ? AND reclamado_por = ?",
        {value(stateName(state)), state == State::Indexed ? value(text) : SqlParameter{},
         detail.isEmpty() ? SqlParameter{} : value(detail.left(255).toUtf8()), number(claim.entry),
         number(qint64(claim.version)), value(owner_)}) > 0;
}

// The state stays as it was, so a row still waiting can be claimed again at once. The owner
// condition protects the lease of a copy that took the row after this one's ran out; the version
// is left out, so a changed row is freed as well.
void TextTable::release(const Claim& claim)
{
    connection_.ensureAlive();
    change(connection_,
        "UPDATE documentos_texto SET reclamado_por = NULL, reclamado_hasta = NULL "
        "WHERE codigo = ? AND reclamado_por = ?",
        {number(claim.entry), value(owner_)});
}
