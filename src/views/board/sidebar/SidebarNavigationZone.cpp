#include "views/board/sidebar/SidebarNavigationZone.h"

#include "views/common/FocusRing.h"
#include "views/common/Palette.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"

#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kTile = 22;
constexpr int kRowHeight = kTile + 8;

} // namespace

NavigationRow::NavigationRow(const QString& title, const QString& symbol, bool accentBadgeWhenInactive,
                             QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_accentBadgeWhenInactive(accentBadgeWhenInactive) {
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateAccessibleDescription();
}

void NavigationRow::setActive(bool active) {
    if (active == m_active)
        return;
    m_active = active;
    updateAccessibleDescription();
    update();
}

void NavigationRow::setBadgeCount(int count) {
    if (count == m_badgeCount)
        return;
    m_badgeCount = count;
    updateAccessibleDescription();
    update();
}

QColor NavigationRow::badgeColor() const {
    return palette::color(!m_active && m_accentBadgeWhenInactive ? ColorName::accent : ColorName::secondary,
                          palette());
}

void NavigationRow::updateAccessibleDescription() {
    QString description = m_active ? QStringLiteral("Selected") : QString();
    if (m_badgeCount >= 1)
        description +=
            (description.isEmpty() ? QString() : QStringLiteral(", ")) + QString::number(m_badgeCount);
    setAccessibleDescription(description);
}

QSize NavigationRow::sizeHint() const {
    return {160, kRowHeight};
}

void NavigationRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QRectF area = rect();
    if (m_active) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::withOpacity(palette::color(ColorName::primary, pal), 0.08));
        painter.drawRoundedRect(area, 6, 6);
    } else if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::withOpacity(palette::color(ColorName::primary, pal), 0.04));
        painter.drawRoundedRect(area, 6, 6);
    }

    const QColor accent = palette::color(ColorName::accent, pal);
    const QRectF tile(6, (height() - kTile) / 2.0, kTile, kTile);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_active ? palette::prominentFill(pal) : palette::withOpacity(accent, 0.15));
    painter.drawRoundedRect(tile, 5, 5);
    // The symbol in the prominent text colour on the active tile, in the accent colour otherwise.
    const int glyph = 13;
    painter.drawPixmap(QRectF(tile.center().x() - glyph / 2.0, tile.center().y() - glyph / 2.0, glyph, glyph),
                       symbols::tintedPixmap(m_symbol, QSize(glyph, glyph),
                                             m_active ? palette::prominentText(pal) : accent,
                                             devicePixelRatioF()),
                       QRectF());

    int right = width() - 6;
    if (m_badgeCount >= 1) {
        painter.setFont(textstyle::font(TextStyle::caption, QFont::Bold));
        const QString count = QString::number(m_badgeCount);
        const int w = painter.fontMetrics().horizontalAdvance(count) + 12;
        const int h = painter.fontMetrics().height() + 4;
        const QRectF capsule(right - w, (height() - h) / 2.0, w, h);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::withOpacity(palette::color(ColorName::primary, pal), 0.06));
        painter.drawRoundedRect(capsule, h / 2.0, h / 2.0);
        painter.setPen(badgeColor());
        painter.drawText(capsule, Qt::AlignCenter, count);
        right = int(capsule.left()) - 6;
    }

    painter.setFont(textstyle::font(TextStyle::body, m_active ? QFont::Bold : QFont::Normal));
    painter.setPen(palette::color(m_active ? ColorName::primary : ColorName::secondary, pal));
    const int textLeft = int(tile.right()) + 8;
    painter.drawText(QRect(textLeft, 0, right - textLeft, height()), int(Qt::AlignVCenter | Qt::AlignLeft),
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, right - textLeft));
    // The focus ring only after the keyboard moved the focus, not on the window's first focus.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange))
        paintFocusRing(painter, QRectF(area).adjusted(1, 1, -1, -1), pal, 6);
}

SidebarNavigationZone::SidebarNavigationZone(QWidget* parent)
    : QWidget(parent)
    , m_plan(new NavigationRow(QStringLiteral("Plan"), QStringLiteral("list.bullet.clipboard"), true, this))
    , m_sessions(new NavigationRow(QStringLiteral("Sessions"), QStringLiteral("terminal"), false, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    layout->addWidget(m_plan);
    layout->addWidget(m_sessions);
    connect(m_plan, &QAbstractButton::clicked, this, [this] { emit modeChosen(BoardMode::plan); });
    connect(m_sessions, &QAbstractButton::clicked, this, [this] { emit modeChosen(BoardMode::sessions); });
}

void SidebarNavigationZone::setMode(BoardMode mode) {
    m_plan->setActive(mode == BoardMode::plan);
    m_sessions->setActive(mode == BoardMode::sessions);
}

void SidebarNavigationZone::setPlanBadgeCount(int count) {
    m_plan->setBadgeCount(count);
}

void SidebarNavigationZone::setSessionBadgeCount(int count) {
    m_sessions->setBadgeCount(count);
}

} // namespace quorvel
