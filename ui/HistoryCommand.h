#pragma once

#include "store/CellValue.h"

#include <QObject>

#include <optional>

class AttachmentCommands;
class DbConnection;
class DocumentTable;
class EventGuard;
class HistoryBox;
class HistoryListModel;
class QAction;
class QWidget;
struct DocumentVersion;

// "Historial": Ctrl+H (or the item in the window's context menu) opens the
// versions of the form's current entry beside the window, and the window
// follows the form as it moves and stores. Restaurar esta versión puts the
// version's values, file included, into the form as an edit, which the user
// stores as any other (the question about another user's change included);
// Descargar fichero and Abrir fichero take the version's file as the main
// window's buttons take the current one.
class HistoryCommand : public QObject {
    Q_OBJECT

public:
    // `action` is the window's "Historial", which opens the box; it is off
    // while the catalogue keeps no history.
    HistoryCommand(QWidget* window, DbConnection& connection, DocumentTable& table, EventGuard& guard,
                   AttachmentCommands& attachments, QAction* action);

    QAction* action() const { return action_; }
    HistoryBox* box() const { return box_; }
    HistoryListModel* model() const { return model_; }

    void openHistory();

private:
    bool isShown() const;
    // The versions of the form's current entry, read afresh.
    void readVersions();
    void readShownRows();
    void showSelected();
    void updateButtons();
    CellValue currentKey() const;
    // The change the selected row shows; none for the row before the oldest.
    std::optional<Record> selectedChange(bool& selected) const;
    void restore();
    void download();
    void open();
    void putInForm(const DocumentVersion& version, const std::optional<QByteArray>& file);

    QWidget* window_;
    DbConnection& connection_;
    DocumentTable& table_;
    EventGuard& guard_;
    AttachmentCommands& attachments_;
    QAction* action_;
    HistoryBox* box_;
    HistoryListModel* model_;
    // The entry the versions are of.
    CellValue key_;
    // The path of the version shown, for the file's name.
    QString shownPath_;
    // False while the row selected is not read yet.
    bool detailsShown_ = true;
};
