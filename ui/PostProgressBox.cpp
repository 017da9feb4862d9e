#include "ui/PostProgressBox.h"

#include "ui/ApplicationTitle.h"
#include "ui/LargeTransfer.h"

#include <QCoreApplication>
#include <QLocale>
#include <QProgressDialog>

namespace {

// The bar counts KiB: QProgressDialog holds an int, and a file may pass 2 GiB.
int inKib(qint64 bytes)
{
    return int(bytes / 1024);
}

void repaint()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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
    box_ = new QProgressDialog(window_);
    box_->setObjectName(QStringLiteral("PostProgressBox"));
    box_->setWindowTitle(applicationTitle);
    box_->setWindowModality(Qt::WindowModal);
    box_->setCancelButton(nullptr);
    box_->setAutoClose(false);
    box_->setAutoReset(false);
    box_->setMinimumDuration(0);
    box_->setRange(0, inKib(totalBytes));
    showSent(0);
    box_->show();
    repaint();
}

void PostProgressBox::advanced(qint64 sentBytes)
{
    if (!box_)
        return;
    showSent(sentBytes);
    repaint();
}

void PostProgressBox::showSent(qint64 sentBytes)
{
    const QLocale locale;
    box_->setLabelText(QStringLiteral("Guardando el fichero adjunto…\n%1 de %2")
                           .arg(locale.formattedDataSize(sentBytes), locale.formattedDataSize(total_)));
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
