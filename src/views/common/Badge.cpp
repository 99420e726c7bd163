#include "views/common/Badge.h"
#include "model/DisplayText.h"

#include "views/common/FlowLayout.h"
#include "views/common/LabelColor.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace quorvel {

namespace {

constexpr int kPadX = 4;
constexpr int kPadY = 1;
constexpr int kIconGap = 3;
// The badges' text is the smallest in the app, and its thin strokes never reach their full colour
// once smoothed: it asks for more contrast than the 4.5:1 of ordinary small text.
constexpr double kTextContrast = 7.0;

QFont badgeFont() {
    return textstyle::font(TextStyle::caption2);
}

int iconSide(const QFontMetrics& metrics) {
    return metrics.height() - 2;
}

// Each badge's size, none wider than `width`.
QList<QSize> sizesOf(const QList<BadgeSpec>& badges, int width) {
    QList<QSize> sizes;
    sizes.reserve(badges.size());
    for (const BadgeSpec& b : badges) {
        QSize size = badgeSize(b);
        size.setWidth(std::max(std::min(size.width(), width), badgeMinimumSize(b).width()));
        sizes.append(size);
    }
    return sizes;
}

// Room for the text in a badge `width` wide.
int textWidthIn(const BadgeSpec& badge, int width) {
    const QFontMetrics metrics(badgeFont());
    int room = width - 2 * kPadX;
    if (badge.kind == BadgeSpec::Kind::milestone)
        room -= iconSide(metrics) + kIconGap;
    return room;
}

} // namespace

BadgeSpec milestoneBadge(const QString& title) {
    return {BadgeSpec::Kind::milestone, isolatedLine(title), palette::color(ColorName::secondary)};
}

BadgeSpec labelBadge(const GitHubIssue::Label& label) {
    return {BadgeSpec::Kind::label, isolatedLine(label.name), labelColorFromHex(label.color)};
}

QList<BadgeSpec> issueBadges(const GitHubIssue& issue) {
    QList<BadgeSpec> badges;
    if (issue.milestone)
        badges.append(milestoneBadge(issue.milestone->title));
    for (const GitHubIssue::Label& label : issue.labels)
        badges.append(labelBadge(label));
    return badges;
}

QSize badgeSize(const BadgeSpec& badge) {
    const QFontMetrics metrics(badgeFont());
    int width = metrics.horizontalAdvance(badge.text) + 2 * kPadX;
    if (badge.kind == BadgeSpec::Kind::milestone)
        width += iconSide(metrics) + kIconGap;
    return QSize(width, metrics.height() + 2 * kPadY);
}

QSize badgeMinimumSize(const BadgeSpec& badge) {
    const QFontMetrics metrics(badgeFont());
    const QSize full = badgeSize(badge);
    int width = metrics.horizontalAdvance(QChar(0x2026)) + 2 * kPadX;
    if (badge.kind == BadgeSpec::Kind::milestone)
        width += iconSide(metrics) + kIconGap;
    return QSize(std::min(width, full.width()), full.height());
}

QString badgeShownText(const BadgeSpec& badge, int width) {
    if (width >= badgeSize(badge).width())
        return badge.text;
    return QFontMetrics(badgeFont())
        .elidedText(badge.text, Qt::ElideRight, std::max(textWidthIn(badge, width), 0));
}

int badgeAt(const QPoint& topLeft, int width, const QList<BadgeSpec>& badges, const QPoint& position,
            int spacing) {
    const QList<QSize> sizes = sizesOf(badges, width);
    const FlowArrangement arrangement = arrangeFlowRows(width, sizes, spacing);
    for (int i = 0; i < badges.size(); ++i)
        if (QRect(topLeft + arrangement.positions.at(i), sizes.at(i)).contains(position))
            return i;
    return -1;
}

QString badgeToolTipAt(const QPoint& topLeft, int width, const QList<BadgeSpec>& badges,
                       const QPoint& position, int spacing) {
    const int at = badgeAt(topLeft, width, badges, position, spacing);
    if (at < 0)
        return {};
    const BadgeSpec& badge = badges.at(at);
    const int shownWidth = sizesOf({badge}, width).constFirst().width();
    return badgeShownText(badge, shownWidth) == badge.text ? QString() : plainToolTip(badge.text);
}

QColor badgeFillColor(const BadgeSpec& badge, const QColor& surface) {
    QColor tint = badge.color;
    tint.setAlphaF(0.12f);
    return palette::over(tint, surface);
}

QColor badgeTextColor(const BadgeSpec& badge, const QColor& surface) {
    return readableTextColor(badge.color, badgeFillColor(badge, surface), kTextContrast);
}

void paintBadge(QPainter& painter, const QRect& rect, const BadgeSpec& badge, const QColor& surface) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect), rect.height() / 2.0, rect.height() / 2.0);
    const QColor fill = badgeFillColor(badge, surface);
    painter.fillPath(capsule, fill);
    const QFont font = badgeFont();
    const QFontMetrics metrics(font);
    int x = rect.left() + kPadX;
    if (badge.kind == BadgeSpec::Kind::milestone) {
        const int side = iconSide(metrics);
        const QRect iconRect(x, rect.top() + (rect.height() - side) / 2, side, side);
        symbols::icon(QStringLiteral("flag")).paint(&painter, iconRect);
        x += side + kIconGap;
    }
    painter.setFont(font);
    painter.setPen(badgeTextColor(badge, surface));
    painter.drawText(QRect(x, rect.top(), rect.right() + 1 - kPadX - x, rect.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, badgeShownText(badge, rect.width()));
    painter.restore();
}

int paintBadgeFlow(QPainter& painter, const QPoint& topLeft, int width, const QList<BadgeSpec>& badges,
                   const QColor& surface, int spacing) {
    const QList<QSize> sizes = sizesOf(badges, width);
    const FlowArrangement arrangement = arrangeFlowRows(width, sizes, spacing);
    for (int i = 0; i < badges.size(); ++i)
        paintBadge(painter, QRect(topLeft + arrangement.positions.at(i), sizes.at(i)), badges.at(i), surface);
    return arrangement.size.height();
}

int badgeFlowHeight(int width, const QList<BadgeSpec>& badges, int spacing) {
    return arrangeFlowRows(width, sizesOf(badges, width), spacing).size.height();
}

Badge::Badge(BadgeSpec badge, QWidget* parent)
    : QWidget(parent)
    , m_badge(std::move(badge)) {
    setAccessibleName(m_badge.text);
    // Narrower than its name where the row is: the name is then cut short with "…".
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void Badge::resizeEvent(QResizeEvent*) {
    // Cut short, the badge tells its whole name on hover.
    setToolTip(badgeShownText(m_badge, width()) == m_badge.text ? QString() : plainToolTip(m_badge.text));
}

void Badge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBadge(painter, rect(), m_badge, palette::surfaceBehind(this));
}

} // namespace quorvel
