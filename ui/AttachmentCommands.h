#pragma once

#include "ui/DesktopOpener.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class DbConnection;
class DocumentTable;
class Field;
class ModalDialogs;

// The commands on the current record's attachment: "Añadir fichero" (and a
// file dropped on the window), "Eliminar fichero", "Descargar fichero" and
// "Abrir fichero". Nothing here needs Qt Widgets: how the bytes are read
// when a command uses them (the window reads under its busy box) is given to
// it, so bench/ takes the same steps without a window.
class AttachmentCommands {
public:
    // Reads the attachment once a command is ready to use it and hands the
    // bytes to `use`; false when it was found gone (see withAttachmentContent).
    using ContentReader =
        std::function<bool(const Field& attachment, qint64 size, const std::function<void(const QByteArray&)>& use)>;
    // Writes the attachment to `target` for "Descargar fichero", replacing it
    // only once every byte is on disk; false when it was found gone.
    using FileDownloader = std::function<bool(const Field& attachment, qint64 size, const QString& target)>;

    AttachmentCommands(DocumentTable& table, const DbConnection& connection, ModalDialogs& dialogs,
                       ContentReader readContent, FileDownloader downloadToFile, DesktopOpener desktopOpener);

    void attachChosen();
    void attachDropped(const QList<QUrl>& urls);
    void remove();
    void download();
    // Shows the attachment in the desktop's application for its type.
    void open();

    // The reader for a caller with no window to show a box over.
    static bool readWithoutBox(const Field& attachment, qint64 size, const std::function<void(const QByteArray&)>& use);
    // The downloader for such a caller: a large attachment still comes
    // through a worker, written as it arrives.
    static bool downloadWithoutBox(const Field& attachment, qint64 size, const QString& target);

    // What "Abrir fichero" hands the private copy to; tests stand in for the desktop.
    DesktopOpener desktopOpener;

private:
    void editStep();
    void attachFile(const QString& path);
    qint64 attachmentSizeOrNotice();
    void showNoAttachment();

    DocumentTable& table_;
    const DbConnection& connection_;
    ModalDialogs& dialogs_;
    ContentReader readContent_;
    FileDownloader downloadToFile_;
};
