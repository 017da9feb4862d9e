#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where a box of client size `size` goes beside `window`: to the right of the
// window's frame when the screen has room, else to its left, top edges level.
// Placed by its client area, as the box's own frame is unknown until the
// window manager has framed it once; the window's frame stands in for it.
QRect besideWindow(const QWidget& window, QSize size);

// The widest client area a box beside `window` can have without covering it,
// on the side with more room.
int roomBesideWindow(const QWidget& window);
