#pragma once

#include <QDialog>

#include <vector>

class KeyWindowView;

// A non-modal box beside the main window around a KeyWindowView: placed
// beside the window the first time it opens, `size` or as wide as the room
// there allows down to `narrowest`, its view's columns fitted once it is
// shown; Esc closes it and the window is active again.
class KeyWindowBox : public QDialog {
    Q_OBJECT

public:
    KeyWindowBox(QWidget* window, QSize size, int narrowest);

    // Opens (or raises) the box, the focus in its view.
    void open();

protected:
    // The view the box made, its columns as KeyWindowView::fitColumns takes them.
    void setView(KeyWindowView* view, int momentColumn, std::vector<int> sharesOfRest);
    void hideEvent(QHideEvent* event) override;

private:
    QSize size_;
    int narrowest_;
    KeyWindowView* view_ = nullptr;
    int momentColumn_ = 0;
    std::vector<int> sharesOfRest_;
    bool placed_ = false;
};
