#pragma once

#include <QDialog>

class QAction;
class QCheckBox;
class QLineEdit;
class QTableView;
class QTimer;
class QToolBar;

// The non-modal "Lista de documentos" window beside the main one: a
// "Filtrar" text above a table of the entries, and the commands on them
// below it and in its context menu. It only shows and asks; the list command
// reads the rows and moves the form. Esc closes it; it opens again where it
// was, with its filter and the column widths the user set.
class DocumentListBox : public QDialog {
    Q_OBJECT

public:
    explicit DocumentListBox(QWidget* window);
    ~DocumentListBox() override;

    // Opens (or raises) the box; beside the window the first time.
    void open();
    QString filterText() const;
    // A command of the list: a button of its command bar and an item of its
    // context menu, with its shortcut working in the list.
    void addCommand(QAction* command);
    // The rows the view shows now, first and last.
    std::pair<int, int> shownRows() const;

    QLineEdit* filterBox = nullptr;
    // "También en el contenido": the filter looks in the files' text too.
    QCheckBox* contentCheck = nullptr;
    QTableView* table = nullptr;
    QToolBar* commandBar = nullptr;

signals:
    // The filter text changed and the typing paused, or Enter was pressed in
    // it, or the content check box was toggled.
    void filterChanged();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void fitColumns();
    // The widths and modes of the columns, again after the view reset them.
    void applyColumns();
    int dateColumnWidth() const;

    QTimer* filterPause_;
    bool placed_ = false;
    // The widths of "Fecha" and "Fichero"; "Nombre" takes the room left.
    int dateWidth_ = 0;
    int fileWidth_ = 0;
    // The name's width while "Contenido" shows, which takes the room left.
    int nameWidthBesideContent_ = 0;
    bool applyingColumns_ = false;
};
