#pragma once

#include "store/DataSource.h"
#include "store/DbConnection.h"
#include "store/DocumentTable.h"
#include "index/BackgroundIndexer.h"
#include "ui/AttachmentCommands.h"
#include "ui/ContentSearchOption.h"
#include "ui/EventGuard.h"
#include "ui/ModalDialogs.h"
#include "ui/PostProgressBox.h"

#include <QUrl>
#include <QWidget>

class BatchCommands;
class DbDateEdit;
class DbEdit;
class DbMemo;
class DbNavigator;
class DeletedDocumentsCommand;
class DocumentListCommand;
class FindCommand;
class HistoryCommand;
class QLabel;
class QPushButton;
class QTimer;

// The program's one window: it owns the connection, the table and every
// control, and shows one document at a time.
class TformMenuPrincipal : public QWidget {
    Q_OBJECT

public:
    // Creating the window runs FormCreate with the settings file given.
    TformMenuPrincipal(ModalDialogs& dialogs, const QString& settingsFile, QWidget* parent = nullptr);
    ~TformMenuPrincipal() override;

    void showCentred();

    // Components, named as the rest of the program knows them.
    DbConnection dbConexion;
    DocumentTable tTabla{dbConexion};
    DataSource dtTabla{tTabla};
    // Shown while a large attachment is being stored.
    PostProgressBox postProgress{this};
    // Whether Buscar and Filtrar may also search the files' text.
    ContentSearchOption contentSearch{dbConexion, tTabla};

    // Ctrl+F, F3 and Shift+F3, with the "Buscar" box.
    FindCommand* findCommand = nullptr;
    // Ctrl+L, with the "Lista de documentos" window.
    DocumentListCommand* documentList = nullptr;
    // Ctrl+H, with the "Historial" window, and "Documentos borrados".
    HistoryCommand* history = nullptr;
    DeletedDocumentsCommand* deletedDocuments = nullptr;
    // Añadir documentos, Descargar ficheros and Exportar lista.
    BatchCommands* batchCommands = nullptr;
    // Add, remove, download and open the attachment, and a dropped file.
    AttachmentCommands attachmentCommands;
    // Reads the files' text into the text table, in the background; none
    // until the catalogue is known to have that table.
    BackgroundIndexer* indexer = nullptr;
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
    void createControls();
    void setTabOrder();
    QPushButton* addButton(const QString& text, const QRect& geometry, void (TformMenuPrincipal::*handler)());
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
    ModalDialogs& dialogs_;
    EventGuard guard_;
    QString settingsFile_;
    ExtractorRun::Options indexerOptions_;
    QTimer* textTableLook_ = nullptr;
};
