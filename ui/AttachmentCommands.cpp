/*
 * Carries out the attachment commands on the table's current record. Attaching and removing put
 * the table in edit mode and change two fields together, the content and the path it came from;
 * nothing here stores the record. Downloading and opening ask for the size first, and a size of 0
 * ends them with a notice. Otherwise the bytes are fetched once a command is ready for them, and
 * the same notice appears if they turn out to be gone by then. A dismissed dialog is a plain
 * return, while failures leave as exceptions.
 */
#include "ui/AttachmentCommands.h"

#include "common/AttachmentFile.h"
#include "common/SafeFileName.h"
#include "store/DbConnection.h"
#include "store/DocumentTable.h"
#include "store/StoreErrors.h"
#include "ui/AttachmentOpening.h"
#include "ui/AttachmentTransfer.h"
#include "ui/DroppedFile.h"
#include "ui/ModalDialogs.h"
#include "ui/UiTexts.h"

AttachmentCommands::AttachmentCommands(DocumentTable& table, const DbConnection& connection, ModalDialogs& dialogs,
                                       TransferObserver* downloadProgress, DesktopOpener desktopOpener)
    : desktopOpener(std::move(desktopOpener)), table_(table), connection_(connection), dialogs_(dialogs),
      downloadProgress_(downloadProgress)
{
}

void AttachmentCommands::editStep()
{
    // A change made during an edit under way joins that edit instead of starting another.
    if (!table_.isEditing())
        table_.edit();
}

void AttachmentCommands::attachChosen()
{
    // Editing starts before the dialog opens, so dismissing it leaves the record in edit mode with
    // both fields unchanged.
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
    // The whole path is kept, not just the name; the download and open commands take the file name
    // from it later.
    table_.tTablaficherorutafisica.setAsString(path);
}

void AttachmentCommands::attachDropped(const QList<QUrl>& urls)
{
    // What cannot be attached is refused before the edit step, so nothing changes.
    const QString path = singleDroppedFile(urls);
    editStep();
    attachFile(path);
}

void AttachmentCommands::remove()
{
    editStep();
    // Content and path are cleared together, as a path left behind would name a file the record no
    // longer holds.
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
    if (size == 0)
        return;
    // Cuts after the last "\", ":" or "/", whichever system the path came from: "C:\docs\a.pdf"
    // suggests "a.pdf".
    const QString fileName = AttachmentFile::fileNamePart(path);
    const std::optional<QString> target = dialogs_.chooseFileToSave(fileName);
    if (!target)
        return;
    // The size dates from before the dialog, so the attachment may have been removed while it was
    // open; false reports that.
    if (!downloadAttachment(file, size, *target, downloadProgress_))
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
    QString copy;
    // Runs inside withContent, while the bytes are held, and passes the copy's path out through
    // `copy`. If the attachment is gone it does not run and `copy` stays empty, hence the return
    // below before the opener is reached.
    const auto store = [&](const QByteArray& content) {
        copy = AttachmentOpening::privateCopy(copyFolder, fileName, content);
    };
    if (!withContent(file, size, store))
        return showNoAttachment();
    // A false answer from the opener becomes an error naming the file.
    if (!desktopOpener(QUrl::fromLocalFile(copy)))
        throw UiTexts::noApplicationFor(fileName);
}

bool AttachmentCommands::withContent(const AttachmentSource& file, qint64 size,
                                     const std::function<void(const QByteArray&)>& use)
{
    return withAttachmentContent(file, size, use, downloadProgress_);
}

qint64 AttachmentCommands::sizeOrNotice(const AttachmentSource& file)
{
    // The notice for 0 is given here, so callers just return on 0 and must not show it again.
    const qint64 size = file.dataSize();
    if (size == 0)
        showNoAttachment();
    return size;
}

void AttachmentCommands::showNoAttachment()
{
    dialogs_.showInformation(UiTexts::noAttachment());
}
