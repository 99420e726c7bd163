#include "views/usage/UsageDisplays.h"

#include "usage/UsageFigures.h"
#include "views/common/Palette.h"
#include "views/common/TextStyle.h"
#include "views/usage/UsageTexts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quorvel::usagedisplay {

namespace {

constexpr int kRowSpacing = 4;
constexpr int kPartSpacing = 6;
constexpr int kLabelColumn = 20;
constexpr int kPercentColumn = 36;
constexpr int kBarHeight = 3;
constexpr int kHeroPadding = 4;
constexpr int kDividerHeight = 36;
constexpr int kDividerPadding = 16;

QFont hairlineLabelFont() {
    return textstyle::font(TextStyle::caption2, QFont::Bold);
}

QFont hairlinePercentFont() {
    QFont font = textstyle::monospaced(TextStyle::caption);
    font.setBold(true);
    return font;
}

QFont heroNumberFont(int pointSize) {
    QFont font = textstyle::monospaced(TextStyle::body);
    font.setPointSize(pointSize);
    font.setWeight(pointSize > 20 ? QFont::Black : QFont::Bold);
    font.setStretch(QFont::Condensed);
    return font;
}

int hairlineRowHeight() {
    return std::max({QFontMetrics(hairlineLabelFont()).height(), QFontMetrics(hairlinePercentFont()).height(),
                     kBarHeight});
}

void paintHairlineRow(QPainter& painter, const QRect& row, const QString& label, double percentage,
                      UsageLevel level, const QPalette& palette, const QLocale& locale) {
    const QColor levelColor = usageLevelColor(level, palette);
    painter.setFont(hairlineLabelFont());
    painter.setPen(palette::color(ColorName::secondary, palette));
    painter.drawText(QRect(row.left(), row.top(), kLabelColumn, row.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, label);

    const int barLeft = row.left() + kLabelColumn + kPartSpacing;
    const int barWidth = std::max(0, row.width() - kLabelColumn - kPercentColumn - 2 * kPartSpacing);
    const QRectF track(barLeft, row.center().y() - kBarHeight / 2.0 + 0.5, barWidth, kBarHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::withOpacity(palette::color(ColorName::primary, palette), 0.10));
    painter.drawRoundedRect(track, kBarHeight / 2.0, kBarHeight / 2.0);
    const double fill = std::max(0.0, track.width() * percentage / 100.0);
    if (fill > 0) {
        painter.setBrush(levelColor);
        painter.drawRoundedRect(
            QRectF(track.left(), track.top(), std::min(fill, track.width()), track.height()),
            kBarHeight / 2.0, kBarHeight / 2.0);
    }

    painter.setFont(hairlinePercentFont());
    painter.setPen(levelColor);
    painter.drawText(QRect(row.right() - kPercentColumn + 1, row.top(), kPercentColumn, row.height()),
                     Qt::AlignRight | Qt::AlignVCenter, usagePercentText(percentage, locale));
}

void paintHeroColumn(QPainter& painter, const QRect& column, double percentage, UsageLevel level,
                     const QString& label, const QPalette& palette, const QLocale& locale) {
    const QColor levelColor = usageLevelColor(level, palette);
    const QFont numberFont = heroNumberFont(30);
    const QFont signFont = heroNumberFont(13);
    const QFont labelFont = textstyle::font(TextStyle::caption);
    const QFontMetrics numberMetrics(numberFont);
    const QFontMetrics signMetrics(signFont);
    const QFontMetrics labelMetrics(labelFont);

    const QString number = locale.toString(displayedPercent(percentage));
    const int numberWidth = numberMetrics.horizontalAdvance(number);
    const int signWidth = signMetrics.horizontalAdvance(QLatin1Char('%'));
    const int left = column.center().x() - (numberWidth + signWidth) / 2;
    const int baseline = column.top() + numberMetrics.ascent();
    painter.setPen(levelColor);
    painter.setFont(numberFont);
    painter.drawText(QPoint(left, baseline), number);
    painter.setFont(signFont);
    painter.drawText(QPoint(left + numberWidth, baseline), QStringLiteral("%"));

    painter.setFont(labelFont);
    painter.setPen(palette::color(ColorName::secondary, palette));
    painter.drawText(QRect(column.left(), column.top() + numberMetrics.height() + 2, column.width(),
                           labelMetrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, label);
}

} // namespace

int hairlineHeight() {
    return 2 * hairlineRowHeight() + kRowSpacing;
}

int heroHeight() {
    return 2 * kHeroPadding + QFontMetrics(heroNumberFont(30)).height() + 2 +
           QFontMetrics(textstyle::font(TextStyle::caption)).height();
}

int height(UsageDisplayStyle style) {
    return style == UsageDisplayStyle::hero ? heroHeight() : hairlineHeight();
}

void paintHairline(QPainter& painter, const QRect& rect, const UsageData& data, const QDateTime& now,
                   const QPalette& palette, const QLocale& locale) {
    const int rowHeight = hairlineRowHeight();
    const int top = rect.center().y() - hairlineHeight() / 2;
    paintHairlineRow(painter, QRect(rect.left(), top, rect.width(), rowHeight), QStringLiteral("5h"),
                     sessionPercentage(data, now), sessionLevel(data, now), palette, locale);
    paintHairlineRow(painter, QRect(rect.left(), top + rowHeight + kRowSpacing, rect.width(), rowHeight),
                     QStringLiteral("7d"), weeklyPercentage(data), weeklyLevel(data), palette, locale);
}

void paintHero(QPainter& painter, const QRect& rect, const UsageData& data, const QDateTime& now,
               const QPalette& palette, const QLocale& locale) {
    const QRect inner = rect.adjusted(0, kHeroPadding, 0, -kHeroPadding);
    const int dividerX = inner.center().x();
    const int columnWidth = std::min(120, std::max(0, inner.width() / 2 - kDividerPadding));
    paintHeroColumn(
        painter, QRect(dividerX - kDividerPadding - columnWidth, inner.top(), columnWidth, inner.height()),
        sessionPercentage(data, now), sessionLevel(data, now), QStringLiteral("5h session"), palette, locale);
    painter.setPen(QPen(palette::color(ColorName::separator, palette), 1));
    const int dividerTop = inner.center().y() - kDividerHeight / 2;
    painter.drawLine(dividerX, dividerTop, dividerX, dividerTop + kDividerHeight);
    paintHeroColumn(painter, QRect(dividerX + kDividerPadding, inner.top(), columnWidth, inner.height()),
                    weeklyPercentage(data), weeklyLevel(data), QStringLiteral("7d weekly"), palette, locale);
}

} // namespace quorvel::usagedisplay
