#pragma once

#include <QObject>
#include <QString>

#include <vector>

// Watches the progress box named `boxName` while one transfer runs: when it
// was shown, each time it (or anything in it) was repainted, the first
// repaints that showed bytes done and the whole figure, and when it went. Paints closer
// together than a millisecond are one repaint: a box repaints its bar and
// its text in one pass.
namespace bench {

class BoxPaints : public QObject {
public:
    explicit BoxPaints(QString boxName);
    ~BoxPaints() override;

    // Seconds between repaints from the first that showed bytes done to the
    // first at the total: how long the figure stood still while bytes moved.
    std::vector<double> gaps() const;
    // From the box showing until a repaint showed bytes done: the second
    // connection, its session and the statement, when there is nothing to count.
    double firstBytesWait() const;
    // From that repaint until the box went: the wait for the commit, the
    // file put in place or the server storing, when nothing is left to count.
    double finalWait() const;
    int repaints() const { return int(paints_.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString boxName_;
    double shownAt_ = -1;
    double movedAt_ = -1;
    double fullAt_ = -1;
    double goneAt_ = -1;
    std::vector<double> paints_;
};

}
