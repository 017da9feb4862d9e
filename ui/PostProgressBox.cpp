#include "ui/PostProgressBox.h"

#include "ui/LargeTransfer.h"
#include "ui/UiTexts.h"

#include <QProgressDialog>

namespace {

// The bar counts KiB: QProgressDialog holds an int, and a file may pass 2 GiB.
int inKib(qint64 bytes)
{
    return int(bytes / 1024);
}

}

PostProgressBox::~PostProgressBox()
{
    delete box_.data();
}

void PostProgressBox::started(qint64 totalBytes)
{
    if (totalBytes <= largeTransferBytes)
        return;
    total_ = totalBytes;
    box_ = newTransferBox(window_, QStringLiteral("PostProgressBox"));
    // It closes when the statement ends, not when the last chunk is sent.
    box_->setAutoClose(false);
    box_->setAutoReset(false);
    box_->setRange(0, inKib(totalBytes));
    showSent(0);
    box_->show();
    repaintDuringTransfer();
}

void PostProgressBox::advanced(qint64 sentBytes)
{
    if (!box_)
        return;
    showSent(sentBytes);
    repaintDuringTransfer();
}

void PostProgressBox::showSent(qint64 sentBytes)
{
    box_->setLabelText(UiTexts::postingAttachment(sentBytes, total_));
    box_->setValue(inKib(sentBytes));
}

void PostProgressBox::finished() noexcept
{
    delete box_.data();
}

QProgressDialog* PostProgressBox::box() const
{
    return box_;
}
