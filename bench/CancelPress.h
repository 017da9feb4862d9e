#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <utility>

class PacingRelay;
class QProgressDialog;
class QWidget;

// Presses "Cancelar" on the progress box named `boxName` once its figure
// reaches `fraction` of the total (at once for 0), and times the press to the
// box's end. The link runs at `fastForward` until a second or so of bytes at
// `rate` before that point, then at `rate`: a press late in a transfer costs
// about a second of waiting, not the whole transfer, and still lands on the
// slow link. Where the transfer stands is the box's bar in KiB, unless
// `progress` says otherwise (a batch's bar counts files, not bytes).
namespace bench {

class CancelPress : public QObject {
public:
    // Bytes done and bytes in all, while `box` shows.
    using Progress = std::function<std::pair<double, double>(const QProgressDialog& box)>;

    CancelPress(QWidget* window, QString boxName, double fraction, PacingRelay& relay, qint64 rate,
                qint64 fastForward, Progress progress = barInKib);

    static std::pair<double, double> barInKib(const QProgressDialog& box);

    bool pressed() const { return pressedAt_ >= 0; }
    // Seconds from the press until the box was gone; negative when it was not.
    double latency() const;

private:
    void poll();

    QWidget* window_;
    QString boxName_;
    double fraction_;
    PacingRelay& relay_;
    qint64 rate_;
    Progress progress_;
    double pacedSince_ = -1;
    QTimer timer_;
    double pressedAt_ = -1;
    double goneAt_ = -1;
};

}
