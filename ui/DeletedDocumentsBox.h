#pragma once

#include "ui/KeyWindowBox.h"

class KeyWindowView;
class QPushButton;

// The non-modal "Documentos borrados" window beside the main one: the
// entries deleted and not put back, newest first, and "Recuperar". It only
// shows and asks; its command reads the list and puts entries back. Esc
// closes it.
class DeletedDocumentsBox : public KeyWindowBox {
    Q_OBJECT

public:
    explicit DeletedDocumentsBox(QWidget* window);

    KeyWindowView* deletedList = nullptr;
    QPushButton* recoverButton = nullptr;

signals:
    void recoverRequested();
};
