#include "ui/BusyIndicator.h"

#include "ui/LargeTransfer.h"

#include <QApplication>
#include <QProgressDialog>

BusyIndicator::BusyIndicator(QWidget* window, const QString& text, bool shown) : shown_(shown)
{
    if (!shown)
        return;
    box_ = newTransferBox(window, QStringLiteral("BusyIndicator"));
    box_->setLabelText(text);
    // No range: a bar that moves without saying how far it has got.
    box_->setRange(0, 0);
    box_->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    repaintDuringTransfer();
}

BusyIndicator::~BusyIndicator()
{
    if (!shown_)
        return;
    delete box_.data();
    QApplication::restoreOverrideCursor();
}
