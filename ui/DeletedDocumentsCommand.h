#pragma once

#include <QObject>

class DbConnection;
class DeletedDocumentsBox;
class DocumentTable;
class EventGuard;
class HistoryListModel;
class ModalDialogs;
class QAction;
class QWidget;

// "Documentos borrados": the item in the window's context menu (and in the
// list of documents') opens the entries deleted and not put back, beside the
// window. Recuperar puts the selected one back with its file, under its old
// key or a new one when that is taken, says which, and makes it the form's
// current entry; it then leaves the list.
class DeletedDocumentsCommand : public QObject {
    Q_OBJECT

public:
    // `action` is the window's "Documentos borrados", which opens the box;
    // it is off while the catalogue keeps no history.
    DeletedDocumentsCommand(QWidget* window, DbConnection& connection, DocumentTable& table, EventGuard& guard,
                            ModalDialogs& dialogs, QAction* action);

    QAction* action() const { return action_; }
    DeletedDocumentsBox* box() const { return box_; }
    HistoryListModel* model() const { return model_; }

    void openBox();

private:
    void readEntries();
    void readShownRows();
    void recoverSelected();
    void makeCurrent(const QByteArray& key);

    DbConnection& connection_;
    DocumentTable& table_;
    EventGuard& guard_;
    ModalDialogs& dialogs_;
    QAction* action_;
    DeletedDocumentsBox* box_;
    HistoryListModel* model_;
};
