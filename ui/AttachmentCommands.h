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
class TransferObserver;

// The commands on the current record's attachment: "Añadir fichero" (and a
// file dropped on the window), "Eliminar fichero", "Descargar fichero" and
// "Abrir fichero". Nothing here needs Qt Widgets: what shows a large read
// as it goes (the window's progress box) is given to it, so bench/ takes the
// same steps without a window.
class AttachmentCommands {
public:
    // `downloadProgress` is told how a large attachment read from the server
    // is getting on (the window's progress box); none for a caller with no
    // window to show it over.
    AttachmentCommands(DocumentTable& table, const DbConnection& connection, ModalDialogs& dialogs,
                       TransferObserver* downloadProgress, DesktopOpener desktopOpener);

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

    // Reads `file` once a command is ready to use it and hands the bytes to
    // `use`, through the same steps as the commands here; false when it was
    // found gone (see withAttachmentContent).
    bool withContent(const AttachmentSource& file, qint64 size, const std::function<void(const QByteArray&)>& use);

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
    TransferObserver* downloadProgress_;
};
