/*
 * Copies the stored file of each chosen entry into a folder, one entry after another on a worker's
 * connection. A key window scan yields names, paths and keys; each key then fetches its content in
 * pieces that go straight to disk, and the file is committed before the next entry starts. One
 * BatchOutcome gathers the files done, the entries left out with their reason, and how the batch
 * ended.
 */
#include "ui/DownloadingFiles.h"

#include "common/SafeFileName.h"
#include "common/StreamedFile.h"
#include "common/UserCancelled.h"
#include "store/DocumentTable.h"
#include "store/KeyWindowScan.h"
#include "store/StoreErrors.h"
#include "store/StoredValue.h"
#include "store/WorkerTransfer.h"
#include "ui/UiTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <optional>

namespace {

// Rows read at a time: their names and paths only.
constexpr int downloadWindowRows = 100;

// The names the batch has written, so that two entries of the same name
// never write the same file. Told apart without letter case, as on the file
// systems of removable drives.
class NamesTaken {
public:
    QString firstFree(const QString& name) const
    {
        // Each try numbers the original name, so suffixes do not pile up: with "a.txt" and "a
        // (2).txt" taken, the result is "a (3).txt". This only looks; the name stays free until
        // take() is called.
        QString chosen = name;
        for (int number = 2; taken_.contains(chosen.toCaseFolded()); ++number)
            chosen = numberedFileName(name, number);
        return chosen;
    }
    void take(const QString& name) { taken_.insert(name.toCaseFolded()); }

private:
    QSet<QString> taken_;
};

QString keyText(const Record& key)
{
    QStringList values;
    for (const CellValue& value : key)
        values << QString::fromUtf8(value.bytes);
    return values.join(QStringLiteral(", "));
}

}

BatchOutcome downloadFiles(DbConnection& connection, DocumentTable& table, const EntriesWhere& entries,
                           const QString& folder, const ExistingFilesQuestion& ask, TransferObserver* observer)
{
    BatchOutcome outcome;
    // The name and the path, then the key.
    std::vector<ColumnInfo> columns;
    // The order matters: the loop below reads the name as row[0] and the path as row[1].
    for (const Field* field : {&table.tTablaficherodescripcion, &table.tTablaficherorutafisica})
        columns.push_back(table.columns()[size_t(field->columnIndex())]);
    for (const ColumnInfo& column : table.columns())
        if (column.isPrimaryKey)
            columns.push_back(column);
    // The content index counts within the table's full column list, so the reader gets that list
    // and not the short one above.
    const std::vector<ColumnInfo> tableColumns = table.columns();
    const int content = table.tTablaficherocontenido.columnIndex();
    const QDir target(folder);
    try {
        connection.ensureAlive();
        WorkerTransfer transfer(connection, TransferDirection::FromServer, 0, observer, 0);
        transfer.run([&](st_mysql* worker, WorkerTransfer& self) {
            KeyWindowScan scan(worker, table.tableName(), columns, entries.condition, entries.parameters,
                               downloadWindowRows);
            self.setItemCount(int(scan.count()));
            StoredValueReader files(worker, table.tableName(), tableColumns, content);
            NamesTaken names;
            std::optional<ExistingFiles> existing;
            qint64 received = 0;
            int index = 0;
            for (std::vector<Record> rows; !(rows = scan.next()).empty();) {
                for (const Record& row : rows) {
                    const Record key = scan.keyOf(row);
                    const QString entry = UiTexts::entryAsNamed(QString::fromUtf8(row[0].bytes), keyText(key));
                    const QString fileName = names.firstFree(safeFileName(QString::fromUtf8(row[1].bytes)));
                    self.atItem(index++, fileName);
                    self.checkCancelled();
                    const QString path = target.filePath(fileName);
                    if (QFileInfo::exists(path)) {
                        // Asked at the first clash only; later ones reuse the answer. It is read
                        // right after, so onCallerThread must not return before the question is
                        // answered.
                        if (!existing)
                            self.onCallerThread([&] { existing = ask(fileName); });
                        if (*existing == ExistingFiles::Cancel)
                            throw UserCancelled();
                        // The name is not marked as taken, so a later entry with the same name
                        // meets the same file and is left out too.
                        if (*existing == ExistingFiles::Skip) {
                            outcome.leftOut.push_back({entry, UiTexts::existingFileKept(fileName)});
                            continue;
                        }
                    }
                    // Created with the first piece, so an entry that delivers none leaves no file
                    // behind.
                    std::optional<StreamedFile> file;
                    const qint64 size = files.read(key, [&](const char* bytes, qsizetype length) {
                        if (!file)
                            file.emplace(path);
                        file->append(bytes, length);
                        // Runs on over the whole batch: after files of 300 and 200 bytes it stands
                        // at 500.
                        received += length;
                        self.counted(received);
                    });
                    // Negative means the entry was gone when its content was read, though the scan
                    // had listed it; zero means it has no file.
                    if (size <= 0) {
                        outcome.leftOut.push_back(
                            {entry, size < 0 ? UiTexts::entryGone() : UiTexts::noAttachment()});
                        continue;
                    }
                    file->flush();
                    names.take(fileName);
                    // The count grows only after commit() has returned, so a commit that throws is
                    // not counted as done.
                    self.commitItem([&] {
                        file->commit();
                        ++outcome.done;
                    });
                }
            }
        });
    } catch (const UserCancelled&) {
        // The outcome lives outside the try, so what was done and left out before the stop is
        // still reported.
        outcome.end = BatchOutcome::End::Cancelled;
    } catch (const DossavaError& error) {
        outcome.end = BatchOutcome::End::Failed;
        outcome.failure = error.userMessage();
    }
    return outcome;
}
