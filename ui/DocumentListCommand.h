#pragma once

#include "store/CellValue.h"
#include "ui/DownloadingFiles.h"

#include <QObject>
#include <QStringList>

#include <optional>
#include <vector>

class ContentSearchOption;
class DbConnection;
class DocumentListBox;
class DocumentListModel;
class DocumentTable;
class EventGuard;
class KeySelectionModel;
class QWidget;

// The list of documents: Ctrl+L (or "Lista de documentos" in the window's
// context menu) opens it beside the window, and it keeps in step with the
// form. The form's current entry is the list's selected row; a row chosen in
// the list becomes the form's current entry through the table's own move, so
// an edited record is stored or dropped as for any move, and a move that
// fails leaves both where they were. The list reads again whenever the form
// has stored, dropped or refreshed, so stored edits and other users' changes
// show in it.
class DocumentListCommand : public QObject {
    Q_OBJECT

public:
    DocumentListCommand(QWidget* window, DbConnection& connection, DocumentTable& table, EventGuard& guard,
                        ContentSearchOption& content);

    DocumentListBox* box() const { return box_; }
    DocumentListModel* model() const { return model_; }
    // The entries selected in the list, held by key.
    KeySelectionModel* selection() const { return selection_; }
    void openList();
    // Reads the list again when it is shown.
    void reread();

    // The entries the list shows (its filter), and those of them selected.
    EntriesWhere shownEntries() const;
    EntriesWhere selectedEntries() const;

private:
    bool isShown() const;
    // Makes the list's window on the first opening, reading it; false when
    // there was one already or the table is not open.
    bool prepareWindow();
    void readAgain();
    void readShownRows();
    void applyFilter();
    void rereadAfterStore();
    // Selects the form's current entry, read around it when it is not held.
    void followForm();
    void select(int row);
    void choose(int row);
    // Gives the list the rows the form read when it moved to a chosen entry.
    void shareFormRows();
    Record currentKey() const;
    // The key of a row, read with the rows around it when not held.
    Record keyReadAt(int row);

    QStringList filteredColumns() const;
    // The shortest word of the files' text index, when the filter searches it.
    std::optional<int> contentWordLength() const;

    QWidget* window_;
    DbConnection& connection_;
    DocumentTable& table_;
    EventGuard& guard_;
    ContentSearchOption& content_;
    DocumentListBox* box_;
    DocumentListModel* model_;
    KeySelectionModel* selection_;
    // Set while the list moves its selection after the form: no move back.
    bool following_ = false;
    // Set while a row chosen in the list moves the form.
    bool choosing_ = false;
    // Where the list's columns are among the form's.
    std::vector<size_t> formColumns_;
};
