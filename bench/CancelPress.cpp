#include "bench/CancelPress.h"

#include "bench/ShownClock.h"

#include "relay/PacingRelay.h"

#include <QProgressDialog>
#include <QPushButton>

namespace bench {

namespace {

// How long the link runs at its own rate before the press. The box's figure
// moves every 30 ms, so at the fast rate it may pass the switch by a few
// hundred KiB; this leaves room for that.
constexpr double pacedLeadSeconds = 0.75;
// Should the figure pass the press point before the switch shows, the press
// still waits this long on the slow link.
constexpr double pacedAtLeastSeconds = 0.25;
constexpr int pollMs = 2;

}

CancelPress::CancelPress(QWidget* window, QString boxName, double fraction, PacingRelay& relay, qint64 rate,
                         qint64 fastForward, Progress progress)
    : window_(window), boxName_(std::move(boxName)), fraction_(fraction), relay_(relay), rate_(rate),
      progress_(std::move(progress))
{
    relay_.setRate(fraction_ > 0 ? fastForward : rate_);
    if (fraction_ <= 0)
        pacedSince_ = 0;
    timer_.setInterval(pollMs);
    connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start();
}

std::pair<double, double> CancelPress::barInKib(const QProgressDialog& box)
{
    return {double(box.value()) * 1024, double(box.maximum()) * 1024};
}

void CancelPress::poll()
{
    auto* box = window_->findChild<QProgressDialog*>(boxName_);
    if (!box || !box->isVisible())
        return;
    const auto [done, total] = progress_(*box);
    const double pressAt = fraction_ * total;
    const double now = shown::monotonicSeconds();
    if (pacedSince_ < 0 && done >= pressAt - pacedLeadSeconds * double(rate_)) {
        relay_.setRate(rate_);
        pacedSince_ = now;
    }
    if (pacedSince_ < 0 || done < pressAt || now - pacedSince_ < (fraction_ > 0 ? pacedAtLeastSeconds : 0))
        return;
    timer_.stop();
    connect(box, &QObject::destroyed, this, [this] { goneAt_ = shown::monotonicSeconds(); });
    pressedAt_ = shown::monotonicSeconds();
    box->findChild<QPushButton*>()->click();
}

double CancelPress::latency() const
{
    return pressed() && goneAt_ >= 0 ? goneAt_ - pressedAt_ : -1;
}

}
