#pragma once

#include <QObject>
#include <QString>

#include <vector>

// Watches the progress box named `boxName` while one transfer runs: when it
// was shown, each time it (or anything in it) was repainted, the first
// repaint that showed the whole figure, and when it went. Paints closer
// together than a millisecond are one repaint: a box repaints its bar and
// its text in one pass.
namespace bench {

class BoxPaints : public QObject {
public:
    explicit BoxPaints(QString boxName);
    ~BoxPaints() override;

    // Seconds between the box showing, each repaint, and the first repaint
    // at the total: how long the figure stood still while bytes moved.
    std::vector<double> gaps() const;
    // From that repaint until the box went: the wait for the commit, the
    // file put in place or the server storing, when nothing is left to count.
    double finalWait() const;
    int repaints() const { return int(paints_.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString boxName_;
    double shownAt_ = -1;
    double fullAt_ = -1;
    double goneAt_ = -1;
    std::vector<double> paints_;
};

}
