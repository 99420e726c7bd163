#include "views/issues/PaintedControls.h"

#include "views/common/FocusRing.h"
#include "views/common/Palette.h"
#include "views/common/ProminentStyle.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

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
        fillRounded(painter, rect(), height() / 2.0, palette::prominentFill(palette()));
    else if (underMouse())
        fillRounded(painter, rect(), height() / 2.0, [this] {
            QColor hover = palette::color(ColorName::primary, palette());
            hover.setAlphaF(0.06f);
            return hover;
        }());
    const int side = fontMetrics().height();
    const QColor color =
        isChecked() ? palette::prominentText(palette()) : palette::color(ColorName::secondary, palette());
    const QRect target((width() - side) / 2, (height() - side) / 2, side, side);
    painter.drawPixmap(target, symbols::tintedPixmap(m_symbol, target.size(), color, devicePixelRatioF()));
    paintCapsuleFocusRing(painter, *this);
}

ProminentButton::ProminentButton(const QString& symbol, const QString& title, QWidget* parent)
    : QPushButton(title, parent)
    , m_symbol(symbol) {
    setCursor(Qt::PointingHandCursor);
    makeProminent(this);
}

QSize ProminentButton::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return QSize(metrics.horizontalAdvance(text()) + metrics.height() + 28, metrics.height() + 12);
}

void ProminentButton::paintEvent(QPaintEvent*) {
    // The panel as every prominent button draws it (disabled: the style's greyed button), then
    // the symbol and title side by side, centred.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QStyleOptionButton option;
    initStyleOption(&option);
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    const QColor ink = isEnabled() ? palette::prominentText(palette())
                                   : palette().color(QPalette::Disabled, QPalette::ButtonText);
    const QFontMetrics metrics = fontMetrics();
    const int side = metrics.height() - 2;
    const int width = side + 4 + metrics.horizontalAdvance(text());
    const int x = (this->width() - width) / 2;
    const QRect icon(x, (height() - side) / 2, side, side);
    painter.drawPixmap(icon, symbols::tintedPixmap(m_symbol, icon.size(), ink, devicePixelRatioF()));
    painter.setPen(ink);
    painter.drawText(QRect(icon.right() + 5, 0, this->width() - icon.right() - 5, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

void StripFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    painter.fillPath(shape, palette::withOpacity(palette::color(ColorName::quaternary, palette()), 0.3));
    painter.setPen(QPen(palette::withOpacity(palette::color(ColorName::primary, palette()), 0.15), 0.5));
    painter.drawPath(shape);
}

namespace {
constexpr int kStripPadding = 8;
constexpr int kStripGap = 6;
} // namespace

StripMenuButton::StripMenuButton(const QString& symbol, QWidget* parent)
    : QToolButton(parent)
    , m_symbol(symbol) {
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setFont(textstyle::font(TextStyle::caption));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void StripMenuButton::setChosen(bool chosen) {
    if (chosen == m_chosen)
        return;
    m_chosen = chosen;
    update();
}

QSize StripMenuButton::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const int side = metrics.height();
    return {2 * kStripPadding + side + kStripGap + metrics.horizontalAdvance(text()) + kStripGap + side,
            2 * kStripPadding + side};
}

QSize StripMenuButton::minimumSizeHint() const {
    const int side = fontMetrics().height();
    return {2 * kStripPadding + 3 * side + 2 * kStripGap, 2 * kStripPadding + side};
}

void StripMenuButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && (underMouse() || isDown()))
        fillRounded(
            painter, QRectF(rect()).adjusted(2, 2, -2, -2), 6,
            palette::withOpacity(palette::color(ColorName::primary, palette()), isDown() ? 0.1 : 0.05));
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor ink = !isEnabled() ? palette().color(group, QPalette::ButtonText)
                       : m_chosen   ? palette::color(ColorName::primary, palette())
                                    : palette::color(ColorName::secondary, palette());
    const QFontMetrics metrics = fontMetrics();
    const int side = metrics.height();
    const int y = (height() - side) / 2;
    const qreal ratio = devicePixelRatioF();
    const QRect icon(kStripPadding, y, side, side);
    painter.drawPixmap(icon, symbols::tintedPixmap(m_symbol, icon.size(), ink, ratio));
    const QRect chevron(width() - kStripPadding - side, y, side, side);
    painter.drawPixmap(chevron,
                       symbols::tintedPixmap(QStringLiteral("chevron.up.chevron.down"), chevron.size(),
                                             palette::color(ColorName::tertiary, palette()), ratio));
    const QRect title(icon.right() + 1 + kStripGap, 0,
                      chevron.left() - kStripGap - icon.right() - 1 - kStripGap, height());
    painter.setPen(ink);
    // The text is a button's ("&&" for "&"), drawn as the button would.
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                     metrics.elidedText(text(), Qt::ElideRight, title.width(), Qt::TextShowMnemonic));
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), palette(), 6);
}

} // namespace quorvel
