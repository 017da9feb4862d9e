#include "ui/LargeTransfer.h"

#include "ui/UiTexts.h"

#include <QProgressDialog>

QProgressDialog* newTransferBox(QWidget* window, const QString& objectName)
{
    auto* box = new QProgressDialog(window);
    box->setObjectName(objectName);
    box->setWindowTitle(UiTexts::applicationTitle());
    box->setWindowModality(Qt::WindowModal);
    box->setCancelButtonText(UiTexts::cancelTransfer());
    // Pressing it asks the transfer to stop; the box stays, and the window
    // blocked, until it has.
    QObject::disconnect(box, &QProgressDialog::canceled, box, &QProgressDialog::cancel);
    // It closes when the transfer ends, not when the figure reaches the total.
    box->setAutoClose(false);
    box->setAutoReset(false);
    box->setMinimumDuration(0);
    return box;
}
