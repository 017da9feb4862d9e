/*
 * Works out where a companion box fits next to a window, taking the window's left border width as
 * the box's own.
 */
#include "ui/BesideWindow.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int gap = 8;

}

QRect besideWindow(const QWidget& window, QSize size)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    const int frameWidth = client.left() - frame.left();
    const int boxWidth = size.width() + 2 * frameWidth;
    // With the frame spanning 100 to 915 and 8 pixel borders, the box frame starts at 915 + 1 + 8
    // = 924 and its client area at 932.
    int left = frame.right() + 1 + gap;
    const QScreen* screen = window.screen();
    if (screen && left + boxWidth > screen->availableGeometry().right())
        left = std::max(screen->availableGeometry().left(), frame.left() - gap - boxWidth);
    return QRect(QPoint(left + frameWidth, client.top()), size);
}

int roomBesideWindow(const QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return QWIDGETSIZE_MAX;
    const QRect available = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    const int frameWidth = window.geometry().left() - frame.left();
    const int room = std::max(available.right() - frame.right(), frame.left() - available.left());
    // 1004 free pixels leave 1004 - 8 - 16 = 980.
    return room - gap - 2 * frameWidth;
}
