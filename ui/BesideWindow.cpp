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
    int left = frame.right() + 1 + gap;
    const QScreen* screen = window.screen();
    if (screen && left + boxWidth > screen->availableGeometry().right())
        left = std::max(screen->availableGeometry().left(), frame.left() - gap - boxWidth);
    return QRect(QPoint(left + frameWidth, client.top()), size);
}
