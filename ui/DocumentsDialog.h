#pragma once

#include <QFileDialog>

class QCheckBox;

// The dialog of "Añadir documentos…": picks several files, or a folder (a
// folder chosen and "Abrir" pressed takes it rather than going into it; a
// double click or Enter goes into it), with a check box for the files of the
// folders inside. Qt's own dialog, as no desktop dialog takes both files
// and folders and a check box of ours.
class DocumentsDialog : public QFileDialog {
    Q_OBJECT

public:
    explicit DocumentsDialog(QWidget* parent);

    bool foldersInside() const;
    QCheckBox* foldersInsideBox = nullptr;

public slots:
    void accept() override;
};
