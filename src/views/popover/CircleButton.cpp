#include "views/popover/CircleButton.h"

#include "views/common/Palette.h"
#include "views/common/Symbols.h"

#include <QPainter>

namespace quorvel {

CircleButton::CircleButton(const QString& symbolName, const QString& title, const QString& toolTip,
                           int diameter, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbolName)
    , m_diameter(diameter) {
    setIconSize(QSize(diameter / 2, diameter / 2));
    setAccessibleName(title);
    setToolTip(toolTip);
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void CircleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    const QColor primary = palette::color(ColorName::primary, colors);
    const qreal fill = isDown() ? 0.16 : underMouse() ? 0.11 : 0.06;
    painter.setBrush(palette::withOpacity(primary, fill));
    painter.setPen(QPen(hasFocus() ? palette::color(ColorName::accent, colors)
                                   : palette::color(ColorName::separator, colors),
                        1));
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    // The symbol in the text colour, so it reads on light and dark backgrounds alike.
    const QSize size = iconSize();
    const QPixmap symbol = symbols::tintedPixmap(
        m_symbol, size, isEnabled() ? primary : palette::color(ColorName::tertiary, colors),
        devicePixelRatioF());
    painter.drawPixmap(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size),
                       symbol);
}

} // namespace quorvel
