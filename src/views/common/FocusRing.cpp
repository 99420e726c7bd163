#include "views/common/FocusRing.h"

#include "views/common/Palette.h"

#include <QAbstractButton>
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

void paintCapsuleFocusRing(QPainter& painter, const QAbstractButton& button) {
    if (!button.hasFocus() || !button.window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    // On the chosen capsule's fill the accent would vanish.
    const qreal radius = button.height() / 2.0;
    if (button.isChecked())
        paintFocusRingOnFill(painter, QRectF(button.rect()), button.palette(), radius);
    else
        paintFocusRing(painter, QRectF(button.rect()).adjusted(1, 1, -1, -1), button.palette(), radius - 1);
}

} // namespace quorvel
