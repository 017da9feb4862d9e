#pragma once

#include "index/BackgroundIndexer.h"
#include "ui/AttachmentCommands.h"
#include "ui/ContentSearchOption.h"
#include "ui/DocumentSession.h"
#include "ui/EventGuard.h"
#include "ui/ModalDialogs.h"
#include "ui/PostProgressBox.h"

#include <QKeySequence>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>

class BatchCommands;
class DbDateEdit;
class DbEdit;
class DbMemo;
class DbNavigator;
class DeletedDocumentsCommand;
class DocumentListCommand;
class FindCommand;
class HistoryCommand;
class QAction;
class QLabel;
class QPushButton;
class QTimer;

// The program's one window: it shows one document at a time of the
// session it is handed, and owns every control and command on it.
class TformMenuPrincipal : public QWidget {
    Q_OBJECT

public:
    // Creating the window runs FormCreate, which opens the session.
    TformMenuPrincipal(ModalDialogs& dialogs, std::unique_ptr<DocumentSession> session, QWidget* parent = nullptr);
    ~TformMenuPrincipal() override;

    void showCentred();

    // Components, named as the rest of the program knows them.
    DbConnection& dbConexion() const { return session_->connection(); }
    DocumentTable& tTabla() const { return session_->table(); }
    DataSource& dtTabla() const { return session_->dataSource(); }
    // Shown while a large attachment is being stored.
    PostProgressBox& postProgress() { return postProgress_; }
    // Whether Buscar and Filtrar may also search the files' text.
    ContentSearchOption& contentSearch() { return contentSearch_; }
    // Ctrl+F, F3 and Shift+F3, with the "Buscar" box.
    FindCommand* findCommand() const { return findCommand_; }
    // Ctrl+L, with the "Lista de documentos" window.
    DocumentListCommand* documentList() const { return documentList_; }
    // Ctrl+H, with the "Historial" window, and "Documentos borrados".
    HistoryCommand* history() const { return history_; }
    DeletedDocumentsCommand* deletedDocuments() const { return deletedDocuments_; }
    // Añadir documentos, Descargar ficheros and Exportar lista.
    BatchCommands* batchCommands() const { return batchCommands_; }
    // Add, remove, download and open the attachment, and a dropped file.
    AttachmentCommands& attachmentCommands() { return attachmentCommands_; }
    // Reads the files' text into the text table, in the background; none
    // until the catalogue is known to have that table.
    BackgroundIndexer* indexer() const { return indexer_; }
    // Starts the indexer anew with these options. The window starts it with
    // the extractor beside the program and the "OCR" setting once a look at
    // the catalogue (half a minute after start-up, then every ten minutes,
    // or when Buscar or the list opens) finds the text table.
    void startIndexer(const ExtractorRun::Options& options, const BackgroundIndexer::Timing& timing = {});

    // The controls; their object names are the component names the rest of
    // the program, the tests and screen readers know them by.
    DbNavigator* navigator() const { return navigator_; }
    QLabel* nameLabel() const { return nameLabel_; }
    DbEdit* nameEdit() const { return nameEdit_; }
    QLabel* dateLabel() const { return dateLabel_; }
    DbDateEdit* dateEdit() const { return dateEdit_; }
    QLabel* remarksLabel() const { return remarksLabel_; }
    DbMemo* remarksMemo() const { return remarksMemo_; }
    QPushButton* attachButton() const { return attachButton_; }
    QPushButton* removeAttachmentButton() const { return removeAttachmentButton_; }
    QPushButton* downloadButton() const { return downloadButton_; }
    QPushButton* openAttachmentButton() const { return openAttachmentButton_; }
    QPushButton* closeButton() const { return closeButton_; }

    // Event handlers.
    void FormCreate();
    void Button3Click();
    void tTablaAfterInsert(DocumentTable& table);
    void bInsertarFicheroClick();
    void bEliminarFicheroClick();
    void bDescargarFicheroClick();
    // Shows the attachment in the desktop's application for its type.
    void bAbrirFicheroClick();
    // A file dropped on the window is attached as "Añadir fichero" would.
    void FormDragDrop(const QList<QUrl>& urls);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // A command as the user meets it: its action's object name, its text,
    // key and tip, and what it runs (inside the error guard).
    struct Command {
        QString objectName;
        QString text;
        QKeySequence shortcut;
        QString toolTip;
        std::function<void()> run;
    };

    void createControls();
    // Every command of the window, each made here with where it shows.
    void createActions();
    // A command shown in the context menu (or bar) of each widget of `shownOn`.
    QAction* addCommand(const Command& command, std::initializer_list<QWidget*> shownOn);
    // A command shown as `button`: a click runs it, its key presses the button.
    QAction* addButtonCommand(const Command& command, QPushButton* button);
    // Enables each command as the catalogue and the list's selection allow.
    void updateActions();
    void createHistoryCommands();
    void setTabOrder();
    QPushButton* addButton(const QString& text, const QRect& geometry);
    QLabel* addLabel(const QString& text, const QRect& designGeometry, QWidget* buddy);
    bool mayOverwrite(const QStringList& fieldNames);
    void indexStoredFile(const Record& key, const std::vector<int>& columns);
    void lookForTextTable();

    DbNavigator* navigator_ = nullptr;                  // DBNavigator1
    QLabel* nameLabel_ = nullptr;                       // Label1
    DbEdit* nameEdit_ = nullptr;                        // DBEdit1
    QLabel* dateLabel_ = nullptr;                       // Label3
    DbDateEdit* dateEdit_ = nullptr;                    // DBEdit2
    QLabel* remarksLabel_ = nullptr;                    // Label4
    DbMemo* remarksMemo_ = nullptr;                     // DBMemo1
    QPushButton* attachButton_ = nullptr;               // bInsertarFichero
    QPushButton* removeAttachmentButton_ = nullptr;     // bEliminarFichero
    QPushButton* downloadButton_ = nullptr;             // bDescargarFichero
    QPushButton* openAttachmentButton_ = nullptr;       // bAbrirFichero
    QPushButton* closeButton_ = nullptr;                // Button3
    // First of the members, so the last to go: everything below uses it.
    std::unique_ptr<DocumentSession> session_;
    PostProgressBox postProgress_{this};
    // Shown while a large attachment is read from the server.
    TransferProgressBox downloadProgress_;
    ContentSearchOption contentSearch_{session_->connection(), session_->table()};
    AttachmentCommands attachmentCommands_;
    FindCommand* findCommand_ = nullptr;
    DocumentListCommand* documentList_ = nullptr;
    HistoryCommand* history_ = nullptr;
    DeletedDocumentsCommand* deletedDocuments_ = nullptr;
    BatchCommands* batchCommands_ = nullptr;
    BackgroundIndexer* indexer_ = nullptr;
    ModalDialogs& dialogs_;
    EventGuard guard_;
    QAction* historyAction_ = nullptr;
    QAction* deletedDocumentsAction_ = nullptr;
    // Whether the catalogue keeps history (scripts/historial.sql).
    bool historyKept_ = false;
    ExtractorRun::Options indexerOptions_;
    QTimer* textTableLook_ = nullptr;
};
