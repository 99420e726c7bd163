#include "views/common/FocusRing.h"

#include "views/common/Palette.h"

#include <QPainter>

#include <algorithm>

namespace quorvel {

namespace {

void strokeRounded(QPainter& painter, const QRectF& rect, const QColor& color, qreal radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

} // namespace

void paintFocusRing(QPainter& painter, const QRectF& rect, const QPalette& palette, qreal radius) {
    strokeRounded(painter, rect, palette::color(ColorName::accent, palette), radius);
}

void paintFocusRingOnFill(QPainter& painter, const QRectF& fill, const QPalette& palette, qreal radius) {
    strokeRounded(painter, fill.adjusted(2.25, 2.25, -2.25, -2.25), palette::prominentText(palette),
                  std::max<qreal>(radius - 2, 1));
}

} // namespace quorvel
