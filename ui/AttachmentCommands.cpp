/*
 * Carries out the attachment commands by changing the record's content and path fields, or by
 * passing the stored bytes to a file or the desktop. Commands that change the record go through
 * editStep first. Download and open first ask only for the size, stop with a notice if there is
 * nothing, and then leave the reading to the functions given at construction. The two static
 * functions at the end are ready-made versions of those for callers without a window.
 */
#include "ui/AttachmentCommands.h"

#include "common/AttachmentFile.h"
#include "common/SafeFileName.h"
#include "store/DbConnection.h"
#include "store/DocumentTable.h"
#include "store/FileSink.h"
#include "store/StoreErrors.h"
#include "store/WorkerTransfer.h"
#include "ui/AttachmentOpening.h"
#include "ui/DroppedFile.h"
#include "ui/ModalDialogs.h"
#include "ui/UiTexts.h"

// The table, connection and dialogs are kept as references, so they must outlive this object.
AttachmentCommands::AttachmentCommands(DocumentTable& table, const DbConnection& connection, ModalDialogs& dialogs,
                                       ContentReader readContent, FileDownloader downloadToFile,
                                       DesktopOpener desktopOpener)
    : desktopOpener(std::move(desktopOpener)), table_(table), connection_(connection), dialogs_(dialogs),
      readContent_(std::move(readContent)), downloadToFile_(std::move(downloadToFile))
{
}

void AttachmentCommands::editStep()
{
    if (!table_.isEditing())
        table_.edit();
}

// The edit step comes before the chooser, so cancelling the chooser leaves the record in edit with
// its fields untouched.
void AttachmentCommands::attachChosen()
{
    editStep();
    const std::optional<QString> path = dialogs_.chooseFileToOpen();
    if (!path)
        return;
    attachFile(*path);
}

void AttachmentCommands::attachFile(const QString& path)
{
    // Read whole first: a failed read leaves content and path as they were.
    // A file the server would refuse is refused now, before it is read.
    const QByteArray content = AttachmentFile::read(path, connection_.maxAllowedPacket(), StoreErrors::valueTooLarge);
    table_.tTablaficherocontenido.setAsBytes(content);
    table_.tTablaficherorutafisica.setAsString(path);
}

void AttachmentCommands::attachDropped(const QList<QUrl>& urls)
{
    // What cannot be attached is refused before the edit step, so nothing changes.
    const QString path = singleDroppedFile(urls);
    editStep();
    attachFile(path);
}

// Content and path are cleared together, so no path is left naming a file the record no longer
// holds.
void AttachmentCommands::remove()
{
    editStep();
    table_.tTablaficherocontenido.clear();
    table_.tTablaficherorutafisica.setAsString(QString());
}

void AttachmentCommands::download()
{
    downloadFrom(table_.tTablaficherocontenido, table_.tTablaficherorutafisica.asString());
}

void AttachmentCommands::downloadFrom(const AttachmentSource& file, const QString& path)
{
    // Only the size is asked for now: the file itself is read from the server
    // once a target has been chosen, and held only while it is written.
    const qint64 size = sizeOrNotice(file);
    // The notice has already been shown by sizeOrNotice.
    if (size == 0)
        return;
    const QString fileName = AttachmentFile::fileNamePart(path);
    const std::optional<QString> target = dialogs_.chooseFileToSave(fileName);
    if (!target)
        return;
    // The attachment may have been removed while the user was choosing a target, so the same
    // notice can still be due here.
    if (!downloadToFile_(file, size, *target))
        showNoAttachment();
}

void AttachmentCommands::open()
{
    openFrom(table_.tTablaficherocontenido, table_.tTablaficherorutafisica.asString(),
             AttachmentOpening::entryFolder(table_.tTablacodigo.asString()));
}

void AttachmentCommands::openFrom(const AttachmentSource& file, const QString& path, const QString& copyFolder)
{
    const qint64 size = sizeOrNotice(file);
    if (size == 0)
        return;
    const QString fileName = safeFileName(path);
    // Filled in by `store`, which the reader calls with the bytes before it returns true. It is
    // therefore used only after that result has been checked.
    QString copy;
    const auto store = [&](const QByteArray& content) {
        copy = AttachmentOpening::privateCopy(copyFolder, fileName, content);
    };
    if (!readContent_(file, size, store))
        return showNoAttachment();
    // The text is thrown for the caller to show. The private copy stays on disk, as nothing here
    // removes it.
    if (!desktopOpener(QUrl::fromLocalFile(copy)))
        throw UiTexts::noApplicationFor(fileName);
}

bool AttachmentCommands::readWithoutBox(const AttachmentSource& attachment, qint64 /*size*/,
                                        const std::function<void(const QByteArray&)>& use)
{
    const QByteArray content = attachment.asBytes();
    // Removed by someone else since the size was asked: nothing to use.
    if (content.isEmpty())
        return false;
    use(content);
    return true;
}

bool AttachmentCommands::downloadWithoutBox(const AttachmentSource& attachment, qint64 size, const QString& target)
{
    // Only sizes above workerTransferBytes take this way; one of exactly that size is read whole
    // below.
    if (size > workerTransferBytes) {
        FileSink sink(target);
        qint64 received = 0;
        // True with nothing received means the attachment was gone, so the result is false. When
        // downloadTo returns false, the content is read whole instead.
        if (attachment.downloadTo(size, sink, nullptr, received))
            return received > 0;
    }
    // Goes through readWithoutBox so that an attachment found empty never reaches the write, and
    // an existing target is not replaced by an empty file.
    const auto write = [&target](const QByteArray& content) { AttachmentFile::write(target, content); };
    return readWithoutBox(attachment, size, write);
}

// Zero tells the caller to stop, with the notice already shown, so callers must not show it again.
qint64 AttachmentCommands::sizeOrNotice(const AttachmentSource& file)
{
    const qint64 size = file.dataSize();
    if (size == 0)
        showNoAttachment();
    return size;
}

void AttachmentCommands::showNoAttachment()
{
    dialogs_.showInformation(UiTexts::noAttachment());
}
