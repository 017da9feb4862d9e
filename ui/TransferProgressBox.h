#pragma once

#include "store/TransferObserver.h"

#include <QObject>
#include <QPointer>

class QProgressDialog;
class QWidget;

// The window-modal box shown while a large attachment goes to or comes from
// the server: its text, with the bytes done of the total, and a bar, kept
// moving by the worker transfer's ticks. "Cancelar" (or Esc, or closing the
// window) asks the transfer to stop; the box goes when it has stopped, and
// until then the window takes no input, so no other command runs.
//
// The box of a batch (many files, the rows of a list) shows from its start
// whatever its size, counts the items done on its bar, names the one under
// way, and keeps every window of the program from input.
class TransferProgressBox : public QObject, public TransferObserver {
public:
    using Text = QString (*)(qint64 doneBytes, qint64 totalBytes);
    using BatchText = QString (*)(qint64 doneBytes, qint64 totalBytes, int doneItems, int itemCount,
                                  const QString& current);

    TransferProgressBox(QWidget* window, QString objectName, Text text);
    TransferProgressBox(QWidget* window, QString objectName, BatchText text);
    ~TransferProgressBox() override;

    void started(qint64 totalBytes) override;
    void advanced(qint64 doneBytes) override;
    void finished() noexcept override;
    void cancellable(std::function<void()> cancel) override;
    void itemsAdvanced(int done, int count, const QString& current) override;

    // The box while it is shown, for tests.
    QProgressDialog* box() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(qint64 doneBytes);
    void cancelRequested();
    void watchWindows(bool watch);

    QWidget* window_;
    QString objectName_;
    Text text_ = nullptr;
    BatchText batchText_ = nullptr;
    QPointer<QProgressDialog> box_;
    qint64 total_ = 0;
    qint64 done_ = 0;
    int doneItems_ = 0;
    int itemCount_ = 0;
    QString currentItem_;
    std::function<void()> cancel_;
};
