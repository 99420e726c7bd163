#include "views/issues/PaintedControls.h"

#include "views/common/Palette.h"
#include "views/common/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

} // namespace

QIcon secondaryIcon(const QString& symbol) {
    return symbols::tintedIcon(symbol, palette::color(ColorName::secondary));
}

void CapsuleFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette::color(ColorName::primary, palette());
    fill.setAlphaF(0.08f);
    fillRounded(painter, rect(), height() / 2.0, fill);
}

CapsuleTab::CapsuleTab(const QString& symbol, QWidget* parent)
    : QToolButton(parent)
    , m_symbol(symbol) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CapsuleTab::sizeHint() const {
    const int side = fontMetrics().height();
    return QSize(side + 20, side + 10);
}

void CapsuleTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isChecked())
        fillRounded(painter, rect(), height() / 2.0, palette::color(ColorName::accent, palette()));
    else if (underMouse())
        fillRounded(painter, rect(), height() / 2.0, [this] {
            QColor hover = palette::color(ColorName::primary, palette());
            hover.setAlphaF(0.06f);
            return hover;
        }());
    const int side = fontMetrics().height();
    const QColor color = isChecked() ? QColor(Qt::white) : palette::color(ColorName::secondary, palette());
    const QRect target((width() - side) / 2, (height() - side) / 2, side, side);
    painter.drawPixmap(target, symbols::tintedPixmap(m_symbol, target.size(), color, devicePixelRatioF()));
}

ProminentButton::ProminentButton(const QString& symbol, const QString& title, QWidget* parent)
    : QPushButton(title, parent)
    , m_symbol(symbol) {
    setCursor(Qt::PointingHandCursor);
}

QSize ProminentButton::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return QSize(metrics.horizontalAdvance(text()) + metrics.height() + 28, metrics.height() + 12);
}

void ProminentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette::color(ColorName::accent, palette());
    if (!isEnabled())
        fill.setAlphaF(0.35f);
    else if (isDown())
        fill = fill.darker(115);
    fillRounded(painter, rect(), 6, fill);
    QColor ink(Qt::white);
    if (!isEnabled())
        ink.setAlphaF(0.75f);
    const QFontMetrics metrics = fontMetrics();
    const int side = metrics.height() - 2;
    const int width = side + 4 + metrics.horizontalAdvance(text());
    const int x = (this->width() - width) / 2;
    const QRect icon(x, (height() - side) / 2, side, side);
    painter.drawPixmap(icon, symbols::tintedPixmap(m_symbol, icon.size(), ink, devicePixelRatioF()));
    painter.setPen(ink);
    painter.drawText(QRect(icon.right() + 5, 0, this->width() - icon.right() - 5, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        QPen ring(palette::color(ColorName::accent, palette()).lighter(130), 2);
        painter.setPen(ring);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

} // namespace quorvel
