/*
 * Writes the chosen entries as CSV text to one file, on a worker's connection. A key window scan
 * delivers the rows in batches, each row is turned into a line and appended at once, and a single
 * commit at the end puts the file in place. The column list, the header and the row indexes must
 * agree on one order.
 */
#include "ui/ExportingList.h"

#include "common/CsvText.h"
#include "common/StreamedFile.h"
#include "common/UserCancelled.h"
#include "store/DocumentTable.h"
#include "store/KeyWindowScan.h"
#include "store/WorkerTransfer.h"
#include "ui/ShownDateTime.h"

#include <QLocale>

namespace {

// Rows read at a time: a few hundred rows of text, a small buffer whatever
// the catalogue's size.
constexpr int exportWindowRows = 500;

}

BatchOutcome exportList(DbConnection& connection, DocumentTable& table, const EntriesWhere& entries,
                        int expectedRows, const QString& target, TransferObserver* observer)
{
    BatchOutcome outcome;
    // The columns of the file in its order, then the key.
    std::vector<ColumnInfo> columns;
    // These four become row[0] to row[3] below; the key columns after them serve the scan and are
    // not written.
    for (const Field* field : {&table.tTablaficherodescripcion, &table.tTablafechaalta, &table.tTablaobservacion,
                               &table.tTablaficherorutafisica})
        columns.push_back(table.columns()[size_t(field->columnIndex())]);
    for (const ColumnInfo& column : table.columns())
        if (column.isPrimaryKey)
            columns.push_back(column);
    const ShownDateTime dates{QLocale()};
    try {
        connection.ensureAlive();
        WorkerTransfer transfer(connection, TransferDirection::FromServer, 0, observer, expectedRows);
        transfer.run([&](st_mysql* worker, WorkerTransfer& self) {
            StreamedFile file(target);
            const QByteArray header = CsvText::byteOrderMark() +
                                      CsvText::row({QStringLiteral("Nombre"), QStringLiteral("Fecha"),
                                                    QStringLiteral("Observación"), QStringLiteral("Fichero")});
            // Written before any row is read, so a scan without rows still gives a file with its
            // header.
            file.append(header.constData(), header.size());
            KeyWindowScan scan(worker, table.tableName(), columns, entries.condition, entries.parameters,
                               exportWindowRows);
            int written = 0;
            for (std::vector<Record> rows; !(rows = scan.next()).empty();) {
                // Checked once per batch and not per row: a cancel takes effect after the rows
                // already in hand are written.
                self.checkCancelled();
                for (const Record& row : rows) {
                    // A null date becomes an empty field instead of being parsed.
                    const QString date =
                        row[1].isNull ? QString() : dates.text(Field::parseServerDateTime(row[1].bytes));
                    const QByteArray line = CsvText::row(
                        {QString::fromUtf8(row[0].bytes), date,
                         QString::fromUtf8(row[2].bytes), QString::fromUtf8(row[3].bytes)});
                    file.append(line.constData(), line.size());
                }
                // With 1200 entries the batches hold 500, 500 and 200 rows, and the progress
                // reported is 500, 1000 and 1200.
                written += int(rows.size());
                self.atItem(written, QString());
            }
            file.flush();
            self.commitItem([&] {
                // The whole list is one item: the number of rows enters the outcome only once the
                // file is committed, so a cancel or an error before that reports none as done.
                file.commit();
                outcome.done = written;
            });
        });
    } catch (const UserCancelled&) {
        outcome.end = BatchOutcome::End::Cancelled;
    } catch (const DossavaError& error) {
        outcome.end = BatchOutcome::End::Failed;
        outcome.failure = error.userMessage();
    }
    return outcome;
}
