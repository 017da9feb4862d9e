#pragma once

#include "store/TransferObserver.h"

#include <QPointer>

class QProgressDialog;
class QWidget;

// The window-modal box "Guardando el fichero adjunto…" shown while a large
// attachment is sent to the server, advanced between the chunks. It has no
// Cancel: a statement half sent cannot be taken back safely. Between chunks
// the window repaints, but takes no input, so no other command runs.
class PostProgressBox : public TransferObserver {
public:
    explicit PostProgressBox(QWidget* window) : window_(window) {}
    ~PostProgressBox() override;

    void started(qint64 totalBytes) override;
    void advanced(qint64 sentBytes) override;
    void finished() noexcept override;

    // The box while it is shown, for tests.
    QProgressDialog* box() const;

private:
    void showSent(qint64 sentBytes);

    QWidget* window_;
    QPointer<QProgressDialog> box_;
    qint64 total_ = 0;
};
