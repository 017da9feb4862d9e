/*
 * Records the life of one progress box through an event filter on the whole application, which
 * never consumes an event. The filter stores the moments of showing, painting and destruction, and
 * the result methods subtract them once the transfer is over, giving -1 for a wait whose ends were
 * not both seen.
 */
#include "bench/BoxPaints.h"

#include "bench/ShownClock.h"

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>

namespace bench {

BoxPaints::BoxPaints(QString boxName) : boxName_(std::move(boxName))
{
    qApp->installEventFilter(this);
}

BoxPaints::~BoxPaints()
{
    qApp->removeEventFilter(this);
}

bool BoxPaints::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint && event->type() != QEvent::Show)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Paints also reach the bar and the label inside the box, so the box is found through the
    // widget's window.
    auto* box = widget ? qobject_cast<QProgressDialog*>(widget->window()) : nullptr;
    if (!box || box->objectName() != boxName_)
        return false;
    const double now = shown::monotonicSeconds();
    if (event->type() == QEvent::Show) {
        if (widget == box && shownAt_ < 0) {
            shownAt_ = now;
            connect(box, &QObject::destroyed, this, [this] { goneAt_ = shown::monotonicSeconds(); });
        }
        return false;
    }
    if (paints_.empty() || now - paints_.back() >= 0.001)
        paints_.push_back(now);
    // Takes the stored time, not `now`, so that gaps() can match it against an entry of paints_.
    if (movedAt_ < 0 && box->value() > 0)
        movedAt_ = paints_.back();
    // Without the test for a positive maximum, a box with range 0 would count as full at once.
    if (fullAt_ < 0 && box->maximum() > 0 && box->value() >= box->maximum())
        fullAt_ = paints_.back();
    return false;
}

std::vector<double> BoxPaints::gaps() const
{
    std::vector<double> result;
    for (size_t i = 1; i < paints_.size(); ++i) {
        if (paints_[i] <= movedAt_)
            continue;
        if (fullAt_ >= 0 && paints_[i] > fullAt_)
            break;
        result.push_back(paints_[i] - paints_[i - 1]);
    }
    return result;
}

double BoxPaints::firstBytesWait() const
{
    return movedAt_ >= 0 && shownAt_ >= 0 ? movedAt_ - shownAt_ : -1;
}

double BoxPaints::finalWait() const
{
    return fullAt_ >= 0 && goneAt_ >= 0 ? goneAt_ - fullAt_ : -1;
}

}
