/*
 * Stores a list of files as new entries over a worker's connection, one transaction per file, and
 * reports which were stored and which were left out. The index `next` ties it together: it moves
 * on only when a file is committed or left out, so wherever the batch stops it points at the first
 * file without an outcome. The worker's loop handles files refused one by one, while the code
 * after it accounts for the rest.
 */
#include "ui/AddingDocuments.h"

#include "common/ChosenFiles.h"
#include "common/FileInPieces.h"
#include "common/UserCancelled.h"
#include "store/DocumentTable.h"
#include "store/NewDocuments.h"
#include "store/StoreErrors.h"
#include "store/WorkerTransfer.h"
#include "ui/UiTexts.h"

#include <QFileInfo>

#include <optional>

namespace {

// The bytes of every file sent so far, for the worker's figure.
class SentBytes : public TransferObserver {
public:
    explicit SentBytes(WorkerTransfer& transfer) : transfer_(transfer) {}
    void started(qint64) override {}
    // Turns one file's count into the batch's: with 5 MiB of files done and 2 MiB of the next
    // sent, it passes on 7 MiB.
    void advanced(qint64 sentBytes) override { transfer_.counted(base_ + sentBytes); }
    void finished() noexcept override {}
    void executing() override { transfer_.reached(WorkerStep::Executing); }
    // Called once a file is committed. The bytes of a refused file are not added, so the next file
    // counts from the same base.
    void fileDone(qint64 size) { base_ += size; }

private:
    WorkerTransfer& transfer_;
    qint64 base_ = 0;
};

// A path that is missing or is not a regular file adds nothing to the total; it still gets its own
// turn in the batch.
qint64 totalSize(const QStringList& files)
{
    qint64 total = 0;
    for (const QString& path : files) {
        const QFileInfo file(path);
        if (file.isFile())
            total += file.size();
    }
    return total;
}

}

BatchOutcome addDocuments(DbConnection& connection, DocumentTable& table, const QStringList& files,
                          TransferObserver* observer)
{
    BatchOutcome outcome;
    const NewDocuments::Columns columns = NewDocuments::columnsOf(table);
    const qint64 limit = connection.maxAllowedPacket();
    // The first file not yet stored or left out.
    qsizetype next = 0;
    // Records the current file and steps past it in one go, so each call settles exactly one file.
    const auto leaveOut = [&](const QString& reason) { outcome.leftOut.push_back({files[next++], reason}); };
    try {
        WorkerTransfer transfer(connection, TransferDirection::ToServer, totalSize(files), observer, int(files.size()));
        transfer.run([&](st_mysql* worker, WorkerTransfer& self) {
            SentBytes sent(self);
            NewDocuments documents(worker, columns, limit, &sent);
            while (next < files.size()) {
                const QString& path = files[next];
                self.atItem(int(next), QFileInfo(path).fileName());
                self.checkCancelled();
                std::optional<FileInPieces> content;
                try {
                    content.emplace(path, limit, StoreErrors::valueTooLarge);
                    // An empty file is no content, as "Añadir fichero" stores it.
                    documents.insert(ChosenFiles::nameWithoutExtension(path), QDateTime::currentDateTime(), path,
                                     content->size() > 0 ? &*content : nullptr);
                } catch (const DossavaError& refused) {
                    // Thrown on to the outer handler, which ends the whole batch as failed; any
                    // other error costs only this file.
                    if (StoreErrors::isClientError(refused))
                        throw;
                    // Clears what the insert began, so that nothing of this file is committed with
                    // the next one.
                    documents.rollback();
                    leaveOut(refused.userMessage());
                    continue;
                }
                // The counters move only after the commit. If it throws, `next` still points at
                // this file, which is then reported as left out, not as done.
                self.commitItem([&] {
                    documents.commit();
                    sent.fileDone(content->size());
                    ++outcome.done;
                    ++next;
                });
            }
        });
    } catch (const UserCancelled&) {
        outcome.end = BatchOutcome::End::Cancelled;
    } catch (const DossavaError& error) {
        outcome.end = BatchOutcome::End::Failed;
        outcome.failure = error.userMessage();
    }
    // The file under way when it stopped, then those never tried.
    if (next < files.size() && outcome.end != BatchOutcome::End::Finished)
        leaveOut(outcome.end == BatchOutcome::End::Failed ? outcome.failure : UiTexts::cancelledBeforeStored());
    // With five files and a lost connection at the third, two are done, the third carries the
    // failure's text and the last two end here.
    while (next < files.size())
        leaveOut(UiTexts::notTried());
    return outcome;
}
