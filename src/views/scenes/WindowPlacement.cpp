#include "views/scenes/WindowPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace quorvel {

QPoint centredWithin(QSize size, const QRect& over, const QRect& available) {
    QRect placed(QPoint(), size);
    placed.moveCenter(over.center());
    const int x = std::max(available.left(), std::min(placed.left(), available.right() + 1 - size.width()));
    const int y = std::max(available.top(), std::min(placed.top(), available.bottom() + 1 - size.height()));
    return {x, y};
}

void placeNewWindow(QWidget* window, const QWidget* over) {
    const bool overShown = over && over->isVisible();
    QScreen* screen = overShown ? over->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Before the first show a window has the size it was given, or else takes its size hint.
    const QSize size =
        window->testAttribute(Qt::WA_Resized)
            ? window->size()
            : window->sizeHint().expandedTo(window->minimumSize()).boundedTo(window->maximumSize());
    window->move(centredWithin(size, overShown ? over->frameGeometry() : available, available));
}

} // namespace quorvel
