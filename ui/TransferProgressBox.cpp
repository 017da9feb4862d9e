#include "ui/TransferProgressBox.h"

#include "ui/LargeTransfer.h"

#include <QEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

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

TransferProgressBox::TransferProgressBox(QWidget* window, QString objectName, BatchText text)
    : window_(window), objectName_(std::move(objectName)), batchText_(text)
{
}

TransferProgressBox::~TransferProgressBox()
{
    delete box_.data();
}

void TransferProgressBox::started(qint64 totalBytes)
{
    if (!batchText_ && totalBytes <= workerTransferBytes)
        return;
    total_ = totalBytes;
    done_ = 0;
    doneItems_ = 0;
    itemCount_ = 0;
    currentItem_.clear();
    box_ = newTransferBox(window_, objectName_);
    if (batchText_) {
        // Any window of the program could start another command.
        box_->setWindowModality(Qt::ApplicationModal);
        box_->setRange(0, 0);
    } else {
        box_->setRange(0, inKib(totalBytes));
    }
    QObject::connect(box_, &QProgressDialog::canceled, this, [this] { cancelRequested(); });
    show(0);
    box_->installEventFilter(this);
    // Shown as QProgressDialog counts it shown, through its (protected) slot:
    // after a plain show() its setValue() lets no events through until its
    // own timer has run, and a transfer that ended before then closed the
    // box without its last figure.
    QMetaObject::invokeMethod(box_, "forceShow");
    // Closing the window stops the transfer before it goes.
    watchWindows(true);
}

void TransferProgressBox::watchWindows(bool watch)
{
    // The window the box is over, and the window that one belongs to.
    for (QWidget* window = window_; window; window = window->parentWidget()) {
        if (!window->isWindow())
            continue;
        if (watch)
            window->installEventFilter(this);
        else
            window->removeEventFilter(this);
    }
}

void TransferProgressBox::itemsAdvanced(int done, int count, const QString& current)
{
    if (!box_ || !batchText_)
        return;
    doneItems_ = done;
    itemCount_ = count;
    currentItem_ = current;
    show(done_);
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
    done_ = doneBytes;
    if (!batchText_) {
        box_->setLabelText(text_(doneBytes, total_));
        box_->setValue(inKib(doneBytes));
        return;
    }
    box_->setLabelText(batchText_(doneBytes, total_, doneItems_, itemCount_, currentItem_));
    // A bar with no range moves to and fro until the count is known.
    if (box_->maximum() != itemCount_)
        box_->setRange(0, itemCount_);
    if (itemCount_ > 0)
        box_->setValue(std::min(doneItems_, itemCount_));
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
    watchWindows(false);
    cancel_ = nullptr;
    delete box_.data();
}

QProgressDialog* TransferProgressBox::box() const
{
    return box_;
}
