#include "views/git/GitPopover.h"

#include "views/common/Palette.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace quorvel {

GitPopover::GitPopover(QWidget* anchor)
    : QFrame(anchor->window(), Qt::Popup | Qt::FramelessWindowHint)
    , m_anchor(anchor) {
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_NoMouseReplay);
}

void GitPopover::showBelow() {
    adjustSize();
    const QRect at(m_anchor->mapToGlobal(QPoint()), m_anchor->size());
    QRect target(QPoint(), size());
    target.moveTop(at.bottom() + 2);
    target.moveLeft(at.center().x() - target.width() / 2);
    if (QScreen* screen = m_anchor->screen()) {
        const QRect area = screen->availableGeometry();
        target.moveLeft(
            std::clamp(target.left(), area.left(), std::max(area.left(), area.right() - target.width())));
        if (target.bottom() > area.bottom())
            target.moveBottom(at.top() - 2);
    }
    move(target.topLeft());
    show();
}

void GitPopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    emit closed();
}

void GitPopover::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        close();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

void paintAnchorGround(QPainter& painter, const QAbstractButton& anchor, bool open) {
    if (!anchor.isDown() && !anchor.underMouse() && !open)
        return;
    QPainterPath ground;
    ground.addRoundedRect(QRectF(anchor.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(ground,
                     palette::withOpacity(palette::color(ColorName::primary, anchor.palette()), 0.08));
}

void paintAnchorFocus(QPainter& painter, const QAbstractButton& anchor) {
    if (!anchor.hasFocus())
        return;
    painter.setPen(QPen(palette::color(ColorName::accent, anchor.palette()), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(anchor.rect()).adjusted(1, 1, -1, -1), 6, 6);
}

} // namespace quorvel
