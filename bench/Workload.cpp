/*
 * Gives the measurements an opened connection, a test document and table steps that go through
 * DocumentTable and AttachmentCommands instead of bare SQL. A document built by newDocument goes
 * in through postThroughTable, and moveTo finds a record again by its codigo. The functions share
 * no state beyond the table they are handed, whose current row they move. An unexpected dialog or
 * a codigo that is not found ends in fail.
 */
#include "bench/Workload.h"

#include "bench/Catalogue.h"

#include "ui/AttachmentCommands.h"
#include "ui/ModalDialogs.h"

#include <QDateTime>

namespace bench {

namespace {

// The dialogs of a download: the save dialog answers with one target, and
// any other box means the download did not go as measured.
class SaveDialogAnswer : public ModalDialogs {
public:
    explicit SaveDialogAnswer(const QString& target) : target_(target) {}

    void showError(const QString& text) override { fail(text); }
    void showInformation(const QString& text) override { fail(text); }
    bool confirm(const QString& question) override { fail(question); }
    bool confirmDefaultCancel(const QString& question) override { fail(question); }
    std::optional<QString> chooseFileToOpen() override { fail(QStringLiteral("the open dialog was asked for")); }
    std::optional<QString> chooseFileToSave(const QString&) override { return target_; }

private:
    QString target_;
};

}

OpenConnection::OpenConnection(const Environment& env, const QString& database)
{
    connection.settings() = settingsFor(env, database);
    connection.open();
}

qint64 storedBytesOf(DocumentTable& table, qint64& rows)
{
    // The table holds a window of rows: every row is reached by moving through it.
    qint64 bytes = 0;
    // Set before the empty check, so an empty table reports 0 rows and not whatever the caller's
    // variable held.
    rows = 0;
    if (table.isEmpty())
        return 0;
    for (table.first(); !table.eof(); table.next()) {
        ++rows;
        for (size_t column = 0; column < table.columns().size(); ++column) {
            const CellValue* value = table.currentValue(int(column));
            // A NULL adds no bytes but its row still counts: one row of 3 bytes, 5 bytes and a
            // NULL gives 1 row and 8 bytes.
            if (value && !value->isNull)
                bytes += value->bytes.size();
        }
    }
    table.first();
    return bytes;
}

NewDocument newDocument(qint64 contentBytes)
{
    NewDocument document;
    document.description = QStringLiteral("Planos del edificio de la Diputación — versión definitiva, año 2024").toUtf8();
    document.path = QStringLiteral("C:\\Documentos\\Proyectos\\Planos de la Diputación (versión nº 7).zip").toUtf8();
    document.creationDate = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    document.remark = QStringLiteral("Entregado por Begoña Ibáñez; revisión de la señalización pendiente.").toUtf8();
    noise(document.content, contentBytes, 0xd055a7a);
    return document;
}

void postThroughTable(DocumentTable& table, const NewDocument& document)
{
    // The document's creationDate is not copied here: the date comes from the after-insert hook,
    // which the caller has to set on the table beforehand.
    table.insert();
    table.tTablaficherodescripcion.setAsString(QString::fromUtf8(document.description));
    table.tTablaficherorutafisica.setAsString(QString::fromUtf8(document.path));
    table.tTablaficherocontenido.setAsBytes(document.content);
    table.tTablaobservacion.setAsString(QString::fromUtf8(document.remark));
    table.post();
}

void downloadAsTheWindowDoes(DocumentTable& table, const DbConnection& connection, const QString& target)
{
    SaveDialogAnswer dialogs(target);
    AttachmentCommands(table, connection, dialogs, nullptr, nullptr).download();
}

void moveTo(DocumentTable& table, quint64 codigo)
{
    // A linear walk from the first row, so its cost grows with the record's position; on a match
    // the table stays on that row.
    for (table.first(); !table.eof(); table.next())
        if (table.tTablacodigo.asString().toULongLong() == codigo)
            return;
    fail(QStringLiteral("no record with codigo %1").arg(codigo));
}

void waitForPurge(MYSQL* admin)
{
    // On MariaDB this SET returns once the purge history is down to the given length, so 0 waits
    // for all of it.
    rawExecute(admin, "SET GLOBAL innodb_max_purge_lag_wait = 0");
}

}
