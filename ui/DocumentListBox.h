#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QTableView;
class QTimer;

// The non-modal "Lista de documentos" window beside the main one: a
// "Filtrar" text above a table of the entries. It only shows and asks; the
// list command reads the rows and moves the form. Esc closes it; it opens
// again where it was, with its filter.
class DocumentListBox : public QDialog {
    Q_OBJECT

public:
    explicit DocumentListBox(QWidget* window);

    // Opens (or raises) the box; beside the window the first time.
    void open();
    QString filterText() const;
    // The rows the view shows now, first and last.
    std::pair<int, int> shownRows() const;

    QLineEdit* filterBox = nullptr;
    // "También en el contenido": the filter looks in the files' text too.
    QCheckBox* contentCheck = nullptr;
    QTableView* table = nullptr;

signals:
    // The filter text changed and the typing paused, or Enter was pressed in
    // it, or the content check box was toggled.
    void filterChanged();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void fitColumns();

    QTimer* filterPause_;
    bool placed_ = false;
};
