#pragma once

#include <QDialog>

class QPlainTextEdit;

// What a batch did, in a box the user reads at leisure: the text in a
// read-only box that can be selected, scrolled and copied ("Copiar" copies
// it whole), and "Aceptar". Screen readers read it as a text with its label.
class SummaryBox : public QDialog {
    Q_OBJECT

public:
    SummaryBox(const QString& text, QWidget* parent);

    QPlainTextEdit* textBox = nullptr;
};
