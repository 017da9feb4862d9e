#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

class DbConnection;
class DocumentListCommand;
class DocumentTable;
class EventGuard;
class ModalDialogs;
class QAction;
class QWidget;

// The commands on many documents at once: "Añadir documentos…" (also a drop
// of files or folders on the list), "Descargar ficheros…" for the entries
// selected in the list and "Exportar lista…" for the entries it shows. Each
// is one of the window's actions (TformMenuPrincipal::createActions), a
// button and a context menu item of the list; "Añadir documentos…" is in the
// main window's context menu too. Each runs as a batch on a worker under the
// progress box, and ends with a summary of what it did.
class BatchCommands : public QObject {
    Q_OBJECT

public:
    BatchCommands(QWidget* window, DbConnection& connection, DocumentTable& table, DocumentListCommand& list,
                  ModalDialogs& dialogs, EventGuard& guard);

    // The window's actions that run these commands.
    QAction* addDocumentsAction = nullptr;
    QAction* downloadFilesAction = nullptr;
    QAction* exportListAction = nullptr;

    void addChosenDocuments();
    void addDroppedDocuments(const QList<QUrl>& urls);
    void downloadSelectedFiles();
    void exportShownList();

private:
    void addFiles(const QStringList& files);
    // Where the progress box goes: over the list when it is shown.
    QWidget* boxParent() const;
    bool closedMeanwhile(bool shownBefore) const;

    QWidget* window_;
    DbConnection& connection_;
    DocumentTable& table_;
    DocumentListCommand& list_;
    ModalDialogs& dialogs_;
    EventGuard& guard_;
};
