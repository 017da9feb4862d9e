#pragma once

#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

// For as long as it lives, and only when `shown`: a window-modal box with the
// text and a moving bar, and the wait cursor. It is painted before the work
// starts, and no input reaches the window meanwhile.
class BusyIndicator {
public:
    BusyIndicator(QWidget* window, const QString& text, bool shown);
    ~BusyIndicator();
    BusyIndicator(const BusyIndicator&) = delete;
    BusyIndicator& operator=(const BusyIndicator&) = delete;

private:
    QPointer<QProgressDialog> box_;
    bool shown_;
};
