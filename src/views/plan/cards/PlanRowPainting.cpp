#include "views/plan/cards/PlanRowPainting.h"
#include "model/DisplayText.h"

#include "views/common/Badge.h"
#include "views/common/Palette.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace quorvel::planrow {

QFont titleFont() {
    return textstyle::font(TextStyle::body);
}
QFont captionFont() {
    return textstyle::font(TextStyle::caption);
}

void paintBackground(QPainter& painter, const QRect& rect, const QPalette& pal, bool expanded, qreal selected,
                     qreal newlyAdded) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = expanded ? 10 : 8;
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    const QColor primary = palette::color(ColorName::primary, pal);
    if (expanded) {
        // Two soft shadows under the raised card, drawn as widening translucent outlines.
        for (int i = 1; i <= 4; ++i) {
            QPainterPath shadow;
            shadow.addRoundedRect(r.translated(0, 2).adjusted(-i, -i / 2.0, i, i), radius + i, radius + i);
            painter.fillPath(shadow, QColor(0, 0, 0, palette::isDark(pal) ? 22 - 4 * i : 12 - 2 * i));
        }
        painter.fillPath(path, pal.color(QPalette::Window));
        painter.fillPath(path, palette::withOpacity(primary, 0.06));
        painter.setPen(QPen(palette::isDark(pal) ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 20), 1));
        painter.drawPath(path);
    } else {
        painter.fillPath(path, palette::withOpacity(primary, 0.02));
    }
    if (newlyAdded > 0)
        painter.fillPath(path,
                         palette::withOpacity(palette::color(ColorName::yellow, pal), 0.15 * newlyAdded));
    if (selected > 0 && !expanded) {
        const QColor blue = palette::color(ColorName::blue, pal);
        painter.fillPath(path, palette::withOpacity(blue, 0.08 * selected));
        painter.setPen(QPen(palette::withOpacity(blue, 0.15 * selected), 1));
        painter.drawPath(path);
    }
    painter.restore();
}

namespace {

// Lines of `title` wrapped at `width`, at most two, the second elided.
QStringList titleLines(const QString& title, int width, const QFont& font) {
    QStringList lines;
    const QFontMetrics metrics(font);
    if (width <= 0)
        return {title};
    if (metrics.horizontalAdvance(title) <= width)
        return {title};
    QTextLayout layout(title, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    const int firstEnd = first.textStart() + first.textLength();
    layout.endLayout();
    lines << title.left(firstEnd).trimmed();
    lines << metrics.elidedText(title.mid(firstEnd).trimmed(), Qt::ElideRight, width);
    return lines;
}

} // namespace

int titleAdvance(const QString& title) {
    return QFontMetrics(titleFont()).horizontalAdvance(isolatedLine(title));
}

int titleHeightForAdvance(int advance, int width) {
    const int lines = advance <= width ? 1 : 2;
    return lines * QFontMetrics(titleFont()).lineSpacing();
}

int titleHeight(const QString& title, int width) {
    return titleHeightForAdvance(titleAdvance(title), width);
}

void paintTitle(QPainter& painter, const QRect& rect, const QString& title, const QColor& color,
                bool struckThrough) {
    painter.save();
    QFont font = titleFont();
    font.setStrikeOut(struckThrough);
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetrics metrics(font);
    int y = rect.top();
    for (const QString& line : titleLines(isolatedLine(title), rect.width(), font)) {
        painter.drawText(QRect(rect.left(), y, rect.width(), metrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += metrics.lineSpacing();
    }
    painter.restore();
}

int metadataHeight() {
    const int text = QFontMetrics(captionFont()).height();
    const int badge = badgeSize(BadgeSpec{BadgeSpec::Kind::label, QStringLiteral("x"), QColor()}).height();
    return std::max(text, badge);
}

int paintMetadata(QPainter& painter, const QRect& rect, const QPalette& pal, const Metadata& metadata) {
    painter.save();
    painter.setClipRect(rect);
    const QFont font = captionFont();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    int x = rect.left();
    const auto text = [&](const QString& outside, const QColor& color) {
        const QString s = isolatedLine(outside);
        const int w = metrics.horizontalAdvance(s);
        painter.setPen(color);
        painter.drawText(QRect(x, rect.top(), w + 1, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, s);
        x += w + 4;
    };
    // A project's own colour may be pale: it is darkened (or lightened) only as far as reading needs.
    text(metadata.projectName, palette::readableOn(metadata.projectColor, palette::textSurfaces(pal)));
    const QColor tertiary = palette::color(ColorName::tertiary, pal);
    text(QStringLiteral("·"), tertiary);
    text(QLatin1Char('#') + QString::number(metadata.number),
         metadata.numberTertiary ? tertiary : palette::color(ColorName::secondary, pal));
    for (const GitHubIssue::Label& label : metadata.labels) {
        if (x >= rect.right())
            break;
        const BadgeSpec badge = labelBadge(label);
        const QSize size = badgeSize(badge);
        // Rows and cards lie on the window's colour (under a tint too faint to matter).
        paintBadge(painter, QRect(QPoint(x, rect.top() + (rect.height() - size.height()) / 2), size), badge,
                   pal.color(QPalette::Window));
        x += size.width() + 4;
    }
    if (metadata.milestone && x < rect.right()) {
        const int side = metrics.height() - 3;
        paintSymbol(painter, QRect(x, rect.top(), side, rect.height()), QStringLiteral("signpost.right"),
                    tertiary, side);
        x += side + 3;
        text(*metadata.milestone, tertiary);
    }
    painter.restore();
    return std::min(x, rect.right() + 1);
}

void paintAddCircle(QPainter& painter, const QRect& rect, const QPalette& pal, bool hovered) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette::color(hovered ? ColorName::secondary : ColorName::tertiary, pal), 1);
    pen.setDashPattern({3, 2});
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    const QRectF circle(rect.center().x() - 9 + 0.5, rect.center().y() - 9 + 0.5, 17, 17);
    painter.drawEllipse(circle);
    painter.restore();
}

void paintSymbol(QPainter& painter, const QRect& rect, const QString& symbol, const QColor& color, int side) {
    const QPixmap pixmap = symbols::tintedPixmap(
        symbol, QSize(side, side), color, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    painter.drawPixmap(
        QRect(rect.left() + (rect.width() - side) / 2, rect.top() + (rect.height() - side) / 2, side, side),
        pixmap);
}

} // namespace quorvel::planrow
