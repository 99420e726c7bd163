#include "views/common/ColorDot.h"

#include <QPainter>

namespace quorvel {

ColorDot::ColorDot(ColorName color, QWidget* parent)
    : QWidget(parent)
    , m_color(color) {
    setFixedSize(8, 8);
}

void ColorDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::color(m_color, palette()));
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace quorvel
