#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The small non-modal "Buscar" box beside the window: a text, whether to
// look in the files' text too, and the two directions. It only asks; the window does the search and tells the result.
// Esc closes the box alone; the text stays for the next time it opens.
class FindBox : public QDialog {
    Q_OBJECT

public:
    explicit FindBox(QWidget* window);

    QString text() const;
    // Opens (or raises) the box beside the window, with its text selected.
    void open();
    void showNotFound(const QString& text);
    void clearResult();

    QLineEdit* textBox = nullptr;
    // "También en el contenido": the files' text too.
    QCheckBox* contentCheck = nullptr;
    QPushButton* previousButton = nullptr;
    QPushButton* nextButton = nullptr;
    QLabel* resultLine = nullptr;

signals:
    void findRequested(bool forward);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void placeBesideWindow();
    void updateButtons();
};
