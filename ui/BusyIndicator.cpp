#include "ui/BusyIndicator.h"

#include "ui/ApplicationTitle.h"

#include <QApplication>
#include <QProgressDialog>

BusyIndicator::BusyIndicator(QWidget* window, const QString& text, bool shown) : shown_(shown)
{
    if (!shown)
        return;
    box_ = new QProgressDialog(text, QString(), 0, 0, window);
    box_->setObjectName(QStringLiteral("BusyIndicator"));
    box_->setWindowTitle(applicationTitle);
    box_->setWindowModality(Qt::WindowModal);
    box_->setCancelButton(nullptr);
    box_->setMinimumDuration(0);
    box_->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BusyIndicator::~BusyIndicator()
{
    if (!shown_)
        return;
    delete box_.data();
    QApplication::restoreOverrideCursor();
}
