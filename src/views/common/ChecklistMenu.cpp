#include "views/common/ChecklistMenu.h"

#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace quorvel {

namespace checklistmenu {

bool toggles(const QAction* action) {
    return action && action->isCheckable() && action->isEnabled() && !action->menu() &&
           !action->isSeparator();
}

} // namespace checklistmenu

void ChecklistMenu::mouseReleaseEvent(QMouseEvent* event) {
    QAction* action = actionAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && checklistmenu::toggles(action)) {
        action->trigger();
        event->accept();
        return;
    }
    QMenu::mouseReleaseEvent(event);
}

void ChecklistMenu::keyPressEvent(QKeyEvent* event) {
    const bool picks =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (picks && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        checklistmenu::toggles(activeAction())) {
        activeAction()->trigger();
        event->accept();
        return;
    }
    QMenu::keyPressEvent(event);
}

QIcon colorSwatchIcon(const QColor& color) {
    QIcon icon;
    for (const qreal scale : {1.0, 2.0}) {
        QPixmap pixmap(QSize(16, 16) * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color.darker(140), 1));
        painter.setBrush(color);
        painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace quorvel
