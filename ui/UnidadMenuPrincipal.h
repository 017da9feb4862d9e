#pragma once

#include "store/DataSource.h"
#include "store/DbConnection.h"
#include "store/DocumentTable.h"
#include "ui/DesktopOpener.h"
#include "ui/EventGuard.h"
#include "ui/ModalDialogs.h"
#include "ui/PostProgressBox.h"

#include <QUrl>
#include <QWidget>

class DbDateEdit;
class DbEdit;
class DbMemo;
class DbNavigator;
class DocumentListCommand;
class FindCommand;
class QLabel;
class QPushButton;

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

    DbNavigator* DBNavigator1 = nullptr;
    QLabel* Label1 = nullptr;
    DbEdit* DBEdit1 = nullptr;
    QLabel* Label3 = nullptr;
    DbDateEdit* DBEdit2 = nullptr;
    QLabel* Label4 = nullptr;
    DbMemo* DBMemo1 = nullptr;
    QPushButton* bInsertarFichero = nullptr;
    QPushButton* bEliminarFichero = nullptr;
    QPushButton* bDescargarFichero = nullptr;
    QPushButton* bAbrirFichero = nullptr;
    QPushButton* Button3 = nullptr;
    // Ctrl+F, F3 and Shift+F3, with the "Buscar" box.
    FindCommand* findCommand = nullptr;
    // Ctrl+L, with the "Lista de documentos" window.
    DocumentListCommand* documentList = nullptr;
    // What "Abrir fichero" hands the private copy to.
    DesktopOpener desktopOpener = &openWithDesktop;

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
    void editStep();
    void attachFile(const QString& path);
    qint64 attachmentSizeOrNotice();
    void showNoAttachment();
    bool mayOverwrite(const QStringList& fieldNames);

    ModalDialogs& dialogs_;
    EventGuard guard_;
    QString settingsFile_;
};
