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

void AttachmentCommands::remove()
{
    editStep();
    table_.tTablaficherocontenido.clear();
    table_.tTablaficherorutafisica.setAsString(QString());
}

void AttachmentCommands::download()
{
    // Only the size is asked for now: the file itself is read from the server
    // once a target has been chosen, and held only while it is written.
    const qint64 size = attachmentSizeOrNotice();
    if (size == 0)
        return;
    const QString fileName = AttachmentFile::fileNamePart(table_.tTablaficherorutafisica.asString());
    const std::optional<QString> target = dialogs_.chooseFileToSave(fileName);
    if (!target)
        return;
    if (!downloadToFile_(table_.tTablaficherocontenido, size, *target))
        showNoAttachment();
}

void AttachmentCommands::open()
{
    const qint64 size = attachmentSizeOrNotice();
    if (size == 0)
        return;
    const QString fileName = safeFileName(table_.tTablaficherorutafisica.asString());
    const QString entryFolder = AttachmentOpening::entryFolder(table_.tTablacodigo.asString());
    QString copy;
    const auto store = [&](const QByteArray& content) {
        copy = AttachmentOpening::privateCopy(entryFolder, fileName, content);
    };
    if (!readContent_(table_.tTablaficherocontenido, size, store))
        return showNoAttachment();
    if (!desktopOpener(QUrl::fromLocalFile(copy)))
        throw UiTexts::noApplicationFor(fileName);
}

bool AttachmentCommands::readWithoutBox(const Field& attachment, qint64 /*size*/,
                                        const std::function<void(const QByteArray&)>& use)
{
    const QByteArray content = attachment.asBytes();
    // Removed by someone else since the size was asked: nothing to use.
    if (content.isEmpty())
        return false;
    use(content);
    return true;
}

bool AttachmentCommands::downloadWithoutBox(const Field& attachment, qint64 size, const QString& target)
{
    if (size > workerTransferBytes) {
        FileSink sink(target);
        qint64 received = 0;
        if (attachment.downloadTo(size, sink, nullptr, received))
            return received > 0;
    }
    const auto write = [&target](const QByteArray& content) { AttachmentFile::write(target, content); };
    return readWithoutBox(attachment, size, write);
}

qint64 AttachmentCommands::attachmentSizeOrNotice()
{
    const qint64 size = table_.tTablaficherocontenido.dataSize();
    if (size == 0)
        showNoAttachment();
    return size;
}

void AttachmentCommands::showNoAttachment()
{
    dialogs_.showInformation(UiTexts::noAttachment());
}
