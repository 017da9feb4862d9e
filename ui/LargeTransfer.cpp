#include "ui/LargeTransfer.h"

#include "ui/UiTexts.h"

#include <QCoreApplication>
#include <QProgressDialog>

QProgressDialog* newTransferBox(QWidget* window, const QString& objectName)
{
    auto* box = new QProgressDialog(window);
    box->setObjectName(objectName);
    box->setWindowTitle(UiTexts::applicationTitle());
    box->setWindowModality(Qt::WindowModal);
    box->setCancelButton(nullptr);
    box->setMinimumDuration(0);
    return box;
}

void repaintDuringTransfer()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
