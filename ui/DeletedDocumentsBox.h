#pragma once

#include <QDialog>

class KeyWindowView;
class QPushButton;

// The non-modal "Documentos borrados" window beside the main one: the
// entries deleted and not put back, newest first, and "Recuperar". It only
// shows and asks; its command reads the list and puts entries back. Esc
// closes it.
class DeletedDocumentsBox : public QDialog {
    Q_OBJECT

public:
    explicit DeletedDocumentsBox(QWidget* window);

    // Opens (or raises) the box; beside the window the first time.
    void open();

    KeyWindowView* deletedList = nullptr;
    QPushButton* recoverButton = nullptr;

signals:
    void recoverRequested();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void fitColumns();

    bool placed_ = false;
};
