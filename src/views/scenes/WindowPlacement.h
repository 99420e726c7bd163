#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace quorvel {

// Where a window of `size` opens: centred on `over`, moved as little as needed to lie within
// `available` (its top left corner inside it when the window is larger).
QPoint centredWithin(QSize size, const QRect& over, const QRect& available);

// Places a window about to be shown for the first time: centred over `over` when that is shown,
// else on the screen under the pointer, and within that screen's available area. Left to itself,
// a window manager may put a new window partly off the screen, or a dialog far from its board.
void placeNewWindow(QWidget* window, const QWidget* over);

} // namespace quorvel
