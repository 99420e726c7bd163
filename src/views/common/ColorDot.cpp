#include "views/common/ColorDot.h"

#include <QPainter>

namespace quorvel {

ColorDot::ColorDot(ColorName color, QWidget* parent)
    : QWidget(parent)
    , m_color(color) {
    setFixedSize(8, 8);
}

void ColorDot::setDiameter(int diameter) {
    setFixedSize(diameter, diameter);
}

void ColorDot::setColor(ColorName color) {
    m_color = color;
    update();
}

void ColorDot::setColor(const QColor& color) {
    m_color = color;
    update();
}

void ColorDot::paintEvent(QPaintEvent*) {
    const auto* name = std::get_if<ColorName>(&m_color);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(name ? palette::color(*name, palette()) : std::get<QColor>(m_color));
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace quorvel
