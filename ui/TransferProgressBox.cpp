#include "ui/TransferProgressBox.h"

#include "ui/LargeTransfer.h"

#include <QEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>

namespace {

// The bar counts KiB: QProgressDialog holds an int, and a file may pass 2 GiB.
int inKib(qint64 bytes)
{
    return int(bytes / 1024);
}

}

TransferProgressBox::TransferProgressBox(QWidget* window, QString objectName, Text text)
    : window_(window), objectName_(std::move(objectName)), text_(text)
{
}

TransferProgressBox::~TransferProgressBox()
{
    delete box_.data();
}

void TransferProgressBox::started(qint64 totalBytes)
{
    if (totalBytes <= largeTransferBytes)
        return;
    total_ = totalBytes;
    box_ = newTransferBox(window_, objectName_);
    box_->setRange(0, inKib(totalBytes));
    QObject::connect(box_, &QProgressDialog::canceled, this, [this] { cancelRequested(); });
    show(0);
    box_->installEventFilter(this);
    box_->show();
    // Closing the window stops the transfer before it goes.
    window_->installEventFilter(this);
}

void TransferProgressBox::cancellable(std::function<void()> cancel)
{
    cancel_ = std::move(cancel);
}

void TransferProgressBox::advanced(qint64 doneBytes)
{
    if (box_)
        show(doneBytes);
}

void TransferProgressBox::show(qint64 doneBytes)
{
    box_->setLabelText(text_(doneBytes, total_));
    box_->setValue(inKib(doneBytes));
}

void TransferProgressBox::cancelRequested()
{
    if (auto* button = box_ ? box_->findChild<QPushButton*>() : nullptr)
        button->setEnabled(false);
    if (cancel_)
        cancel_();
}

bool TransferProgressBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Close || !box_)
        return false;
    cancelRequested();
    // The box itself stays until the transfer has stopped.
    if (watched != box_.data())
        return false;
    event->ignore();
    return true;
}

void TransferProgressBox::finished() noexcept
{
    window_->removeEventFilter(this);
    cancel_ = nullptr;
    delete box_.data();
}

QProgressDialog* TransferProgressBox::box() const
{
    return box_;
}
