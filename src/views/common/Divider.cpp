#include "views/common/Divider.h"

#include "views/common/Palette.h"

#include <QPainter>

namespace quorvel {

Divider::Divider(QWidget* parent)
    : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette::color(ColorName::separator, palette()));
}

} // namespace quorvel
