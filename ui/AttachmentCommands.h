#pragma once

#include "ui/DesktopOpener.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class AttachmentSource;
class DbConnection;
class DocumentTable;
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
        std::function<bool(const AttachmentSource& attachment, qint64 size, const std::function<void(const QByteArray&)>& use)>;
    // Writes the attachment to `target` for "Descargar fichero", replacing it
    // only once every byte is on disk; false when it was found gone.
    using FileDownloader = std::function<bool(const AttachmentSource& attachment, qint64 size, const QString& target)>;

    AttachmentCommands(DocumentTable& table, const DbConnection& connection, ModalDialogs& dialogs,
                       ContentReader readContent, FileDownloader downloadToFile, DesktopOpener desktopOpener);

    void attachChosen();
    void attachDropped(const QList<QUrl>& urls);
    void remove();
    void download();
    // Shows the attachment in the desktop's application for its type.
    void open();
    // The same two on another file: `path` is the path it was attached
    // from, and its private copy goes to the folder `copyFolder`.
    void downloadFrom(const AttachmentSource& file, const QString& path);
    void openFrom(const AttachmentSource& file, const QString& path, const QString& copyFolder);

    // The reader for a caller with no window to show a box over.
    static bool readWithoutBox(const AttachmentSource& attachment, qint64 size, const std::function<void(const QByteArray&)>& use);
    // The downloader for such a caller: a large attachment still comes
    // through a worker, written as it arrives.
    static bool downloadWithoutBox(const AttachmentSource& attachment, qint64 size, const QString& target);

    // What "Abrir fichero" hands the private copy to; tests stand in for the desktop.
    DesktopOpener desktopOpener;

private:
    void editStep();
    void attachFile(const QString& path);
    qint64 sizeOrNotice(const AttachmentSource& file);
    void showNoAttachment();

    DocumentTable& table_;
    const DbConnection& connection_;
    ModalDialogs& dialogs_;
    ContentReader readContent_;
    FileDownloader downloadToFile_;
};
