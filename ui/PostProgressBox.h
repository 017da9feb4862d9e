#pragma once

#include "ui/TransferProgressBox.h"
#include "ui/UiTexts.h"

// "Guardando el fichero adjunto…", shown while a large attachment is stored.
class PostProgressBox : public TransferProgressBox {
public:
    explicit PostProgressBox(QWidget* window)
        : TransferProgressBox(window, QStringLiteral("PostProgressBox"), &UiTexts::postingAttachment)
    {
    }
};
