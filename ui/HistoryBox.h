#pragma once

#include "ui/KeyWindowBox.h"

class KeyWindowView;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The non-modal "Historial" window beside the main one: the versions of the
// form's current entry, newest first, and the values of the one selected,
// with the commands on it. It only shows and asks; the history command
// reads the versions and acts. Esc closes it, as the list of documents.
class HistoryBox : public KeyWindowBox {
    Q_OBJECT

public:
    explicit HistoryBox(QWidget* window);

    // The name of the entry whose versions it shows; empty for none.
    void showEntry(const QString& name);
    // The values of the version selected; all empty for none.
    void showVersion(const QString& name, const QString& date, const QString& remarks, const QString& fileName);

    KeyWindowView* versionList = nullptr;
    QLineEdit* nameBox = nullptr;
    QLineEdit* dateBox = nullptr;
    QPlainTextEdit* remarksBox = nullptr;
    QLineEdit* fileBox = nullptr;
    QPushButton* restoreButton = nullptr;
    QPushButton* downloadButton = nullptr;
    QPushButton* openButton = nullptr;

signals:
    void restoreRequested();
    void downloadRequested();
    void openRequested();

private:
    QPushButton* addButton(const QString& text, const char* objectName, const QString& description);
};
