#include "store/DocumentHistory.h"

#include "store/PreparedStatement.h"
#include "store/StoreErrors.h"

#include <QScopeGuard>

namespace {

ColumnInfo historyColumn(const char* name, ColumnKind kind, bool key = false)
{
    ColumnInfo info;
    info.name = QString::fromLatin1(name);
    info.kind = kind;
    info.isPrimaryKey = key;
    return info;
}

const std::vector<ColumnInfo>& versionColumns()
{
    static const std::vector<ColumnInfo> columns{
        historyColumn("id", ColumnKind::LargeInt, true), historyColumn("cambio", ColumnKind::String),
        historyColumn("momento", ColumnKind::DateTime),  historyColumn("usuario", ColumnKind::String),
        historyColumn("autor", ColumnKind::String),      historyColumn("campos", ColumnKind::String),
        historyColumn("fichero", ColumnKind::String),    historyColumn("origen", ColumnKind::LargeInt)};
    return columns;
}

std::vector<ColumnInfo> deletedColumns()
{
    return {historyColumn("id", ColumnKind::LargeInt, true),  historyColumn("ficherodescripcion", ColumnKind::String),
            historyColumn("momento", ColumnKind::DateTime),   historyColumn("usuario", ColumnKind::String),
            historyColumn("autor", ColumnKind::String),       historyColumn("ficherorutafisica", ColumnKind::String),
            historyColumn("codigo", ColumnKind::LargeInt)};
}

SqlParameter boundText(const QByteArray& value)
{
    return {CellValue::of(value), false};
}

// The history row that replaced `name` first at or after a row, for every
// entry column a version shows: the first change of that column, or the
// deletion, which keeps every column.
QByteArray replacingRow(const char* name)
{
    return QByteArray("(SELECT id FROM documentos_historial WHERE codigo = ? AND id >= ? AND (cambio = 'baja' OR "
                      "FIND_IN_SET('") +
           name + "', campos)) ORDER BY id LIMIT 1)";
}

// The value of `name` in that version: from the row that replaced it, else
// from the entry as it is now.
QByteArray versionValue(const char* name, const char* replacing)
{
    return QByteArray("IF(s.") + replacing + " IS NULL, d." + name + ", (SELECT " + name +
           " FROM documentos_historial WHERE id = s." + replacing + "))";
}

std::vector<ColumnInfo> fileColumns(const char* key)
{
    ColumnInfo content = historyColumn("ficherocontenido", ColumnKind::Blob);
    content.staysOnServer = true;
    return {historyColumn(key, ColumnKind::LargeInt, true), content};
}

}

const QString DocumentHistory::tableName = QStringLiteral("documentos_historial");

DocumentHistory::DocumentHistory(DbConnection& connection)
    : connection_(connection), history_(connection, tableName, versionColumns())
{
}

std::vector<Record> DocumentHistory::select(const QByteArray& sql, const std::vector<SqlParameter>& parameters) const
{
    return history_.query({sql, parameters});
}

bool DocumentHistory::isKept(DbConnection& connection)
{
    // Read with the session's set-up; the server lists only tables the
    // account has some right on.
    connection.ensureAlive();
    return connection.hasTable(tableName);
}

// ---- the versions of an entry ---------------------------------------------

std::unique_ptr<ListWindow> DocumentHistory::versions(const CellValue& key, int windowSize) const
{
    auto window = std::make_unique<ListWindow>(connection_, tableName, versionColumns(), windowSize);
    window->setCondition("codigo = ?", {{key, false}});
    return window;
}

bool DocumentHistory::predatesHistory(const CellValue& key) const
{
    const std::vector<Record> oldest =
        select("SELECT cambio FROM documentos_historial WHERE codigo = ? ORDER BY id LIMIT 1", {{key, false}});
    return oldest.empty() || oldest.front().front().bytes != "alta";
}

QByteArray DocumentHistory::firstReplacing(const Record* change)
{
    // A change's own row holds what it replaced, so its version starts at the
    // row after it; a deletion's row holds the version that was deleted.
    if (!change)
        return "0";
    const qint64 id = (*change)[VersionId].bytes.toLongLong();
    return QByteArray::number((*change)[Kind].bytes == "baja" ? id : id + 1);
}

DocumentVersion DocumentHistory::version(const CellValue& key, const Record* change) const
{
    const QByteArray first = firstReplacing(change);
    std::vector<SqlParameter> parameters;
    for (int i = 0; i < 4; ++i)
        parameters.insert(parameters.end(), {{key, false}, boundText(first)});
    parameters.push_back({key, false});
    const std::vector<Record> rows = select(
        "SELECT " + versionValue("ficherodescripcion", "n") + ", " + versionValue("ficherorutafisica", "r") + ", " +
            versionValue("fechaalta", "f") + ", " + versionValue("observacion", "o") + " FROM (SELECT " +
            replacingRow("ficherodescripcion") + " AS n, " + replacingRow("ficherorutafisica") + " AS r, " +
            replacingRow("fechaalta") + " AS f, " + replacingRow("observacion") +
            " AS o) AS s LEFT JOIN documentos AS d ON d.codigo = ?",
        parameters);
    const Record& values = rows.front();
    return {values[0], values[1], values[2], values[3]};
}

StoredFileRow DocumentHistory::fileOf(const CellValue& key, const Record* change) const
{
    const std::vector<Record> rows =
        select("SELECT id, tamano_fichero FROM documentos_historial WHERE codigo = ? AND id >= ? AND "
               "(cambio = 'baja' OR FIND_IN_SET('ficherocontenido', campos)) ORDER BY id LIMIT 1",
               {{key, false}, boundText(firstReplacing(change))});
    if (rows.empty())
        return {QStringLiteral("documentos"), fileColumns("codigo"), {key, CellValue::keptOnServer()}};
    const Record& row = rows.front();
    return {tableName, fileColumns("id"), {row[0], CellValue::keptOnServer()},
            row[1].isNull ? 0 : row[1].bytes.toLongLong()};
}

// ---- deleted entries ------------------------------------------------------

std::unique_ptr<ListWindow> DocumentHistory::deletedEntries(int windowSize) const
{
    auto window = std::make_unique<ListWindow>(connection_, tableName, deletedColumns(), windowSize);
    // Put back by Recuperar: the insert that did it names the deletion.
    window->setCondition("cambio = 'baja' AND NOT EXISTS (SELECT 1 FROM documentos_historial AS vuelta "
                         "WHERE vuelta.origen = documentos_historial.id)",
                         {});
    return window;
}

RecoveredEntry DocumentHistory::recover(qint64 deletion) const
{
    const SqlParameter id = boundText(QByteArray::number(deletion));
    const std::vector<Record> found = select(
        "SELECT h.codigo, EXISTS (SELECT 1 FROM documentos AS d WHERE d.codigo = h.codigo) "
        "FROM documentos_historial AS h WHERE h.id = ? AND h.cambio = 'baja' AND NOT EXISTS "
        "(SELECT 1 FROM documentos_historial AS vuelta WHERE vuelta.origen = h.id)",
        {id});
    if (found.empty())
        throw StoreErrors::deletionGone();
    const CellValue oldKey = found.front()[0];
    const bool keyTaken = found.front()[1].bytes != "0";

    // A statement that reads the history cannot write `documentos`, whose
    // triggers write the history: the values wait in the session, on the
    // server, and the insert takes them from there, file included, without
    // a byte crossing the network. The insert's trigger takes the deletion
    // from @dossava_recupera, and the session forgets them all afterwards.
    const auto forget = qScopeGuard([this]() noexcept {
        try {
            PreparedStatement(connection_.handle(),
                              "SET @dossava_recupera = NULL, @dossava_r_nombre = NULL, @dossava_r_ruta = NULL, "
                              "@dossava_r_fichero = NULL, @dossava_r_fecha = NULL, @dossava_r_observacion = NULL")
                .execute({});
        } catch (const DossavaError&) {
            // A connection lost took the session's values with it.
        }
    });
    PreparedStatement(connection_.handle(),
                      "SELECT id, ficherodescripcion, ficherorutafisica, ficherocontenido, fechaalta, observacion "
                      "INTO @dossava_recupera, @dossava_r_nombre, @dossava_r_ruta, @dossava_r_fichero, "
                      "@dossava_r_fecha, @dossava_r_observacion FROM documentos_historial AS h WHERE h.id = ? AND "
                      "NOT EXISTS (SELECT 1 FROM documentos_historial AS vuelta WHERE vuelta.origen = h.id)")
        .execute({id});
    // Put back or pruned since it was looked up, the row set nothing: nothing is inserted.
    PreparedStatement insert(connection_.handle(),
                             "INSERT INTO documentos (codigo, ficherodescripcion, ficherorutafisica, ficherocontenido, "
                             "fechaalta, observacion) SELECT ?, @dossava_r_nombre, @dossava_r_ruta, "
                             "@dossava_r_fichero, @dossava_r_fecha, @dossava_r_observacion FROM DUAL "
                             "WHERE @dossava_recupera = ?");
    insert.execute({keyTaken ? SqlParameter{} : SqlParameter{oldKey, false}, id});
    if (insert.affectedRows() == 0)
        throw StoreErrors::deletionGone();
    if (!keyTaken)
        return {oldKey, true};
    return {CellValue::of(QByteArray::number(insert.insertId())), false};
}
