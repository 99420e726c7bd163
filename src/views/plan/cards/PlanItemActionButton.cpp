#include "views/plan/cards/PlanItemActionButton.h"

#include "views/common/Palette.h"
#include "views/common/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

PlanItemActionButton::PlanItemActionButton(const QString& label, const QString& symbolName, QWidget* parent)
    : QAbstractButton(parent)
    , m_label(label)
    , m_symbol(symbolName) {
    setAccessibleName(label);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(26, 26);
}

void PlanItemActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    // The fill is a veil of the text colour, so it reads on light and dark windows alike.
    const QColor fill =
        palette::withOpacity(palette::color(ColorName::primary, pal), (m_hovered || isDown()) ? 0.1 : 0.04);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter.fillPath(path, fill);
    if (hasFocus()) {
        painter.setPen(QPen(palette::color(ColorName::accent, pal), 1));
        painter.drawPath(path);
    }
    const QColor tint = palette::color(m_hovered ? ColorName::primary : ColorName::secondary, pal);
    const QSize iconSize(13, 13);
    const QPixmap pixmap = symbols::tintedPixmap(
        m_symbol, iconSize, isEnabled() ? tint : palette::withOpacity(tint, 0.4), devicePixelRatioF());
    painter.drawPixmap(
        QRect(QPoint((width() - iconSize.width()) / 2, (height() - iconSize.height()) / 2), iconSize),
        pixmap);
}

void PlanItemActionButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PlanItemActionButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace quorvel
