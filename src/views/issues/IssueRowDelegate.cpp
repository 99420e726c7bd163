#include "views/issues/IssueRowDelegate.h"
#include "model/DisplayText.h"

#include "views/common/Badge.h"
#include "views/common/FocusRing.h"
#include "views/common/Palette.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"
#include "views/issues/IssueListModel.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

namespace quorvel {

namespace {

constexpr int kPadX = 12;
constexpr int kPadY = 10;
constexpr int kNumberWidth = 44;
constexpr int kGap = 3;

struct Geometry {
    QRect number;
    QRect title;
    QStringList titleLines;
    QPoint badges;
    int badgesWidth = 0;
    QRect branch;
    int height = 0;
};

// The title in at most two lines, the second elided at its end.
QStringList titleLines(const QString& outsideTitle, const QFont& font, int width) {
    const QString title = isolatedLine(outsideTitle);
    QStringList lines;
    QTextLayout layout(title, font);
    layout.beginLayout();
    const QFontMetrics metrics(font);
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (i == 1) {
            lines.append(metrics.elidedText(title.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        lines.append(title.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

Geometry layoutRow(const IssueRow& row, int width) {
    Geometry g;
    const QFont numberFont = textstyle::monospaced(TextStyle::title3);
    const QFont titleFont = textstyle::font(TextStyle::body);
    const QFontMetrics numberMetrics(numberFont);
    const QFontMetrics titleMetrics(titleFont);
    const bool hasBranch = row.workLink && row.workLink->branchName;
    const int numberWidth =
        std::max(kNumberWidth,
                 numberMetrics.horizontalAdvance(QStringLiteral("#") + QString::number(row.issue.number)));
    const int branchSide = hasBranch ? numberMetrics.height() : 0;
    const int left = kPadX + numberWidth + kGap;
    const int textWidth = std::max(40, width - left - kPadX - (hasBranch ? branchSide + kGap : 0));
    g.titleLines = titleLines(row.issue.title, titleFont, textWidth);
    const int titleHeight = std::max(1, int(g.titleLines.size())) * titleMetrics.lineSpacing();
    const QList<BadgeSpec> badges = issueBadges(row.issue);
    const int badgesHeight = badges.isEmpty() ? 0 : badgeFlowHeight(textWidth, badges);
    const int blockHeight = titleHeight + (badges.isEmpty() ? 0 : kGap + badgesHeight);
    const int content = std::max(blockHeight, numberMetrics.height());
    g.height = content + 2 * kPadY;
    const int blockTop = kPadY + (content - blockHeight) / 2;
    g.number = QRect(kPadX, 0, numberWidth, g.height);
    g.title = QRect(left, blockTop, textWidth, titleHeight);
    g.badges = QPoint(left, blockTop + titleHeight + kGap);
    g.badgesWidth = textWidth;
    if (hasBranch)
        g.branch = QRect(width - kPadX - branchSide, (g.height - branchSide) / 2, branchSide, branchSide);
    return g;
}

// The width a row is laid out in: the list's visible width, so a scroll bar that comes and goes
// never leaves rows wider than what shows of them.
int rowWidth(const QStyleOptionViewItem& option) {
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width() > 0 ? option.rect.width() : 280;
}

} // namespace

QSize IssueRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* row = index.data(IssueListModel::RowRole).value<const IssueRow*>();
    if (!row)
        return {};
    const int width = rowWidth(option);
    return QSize(width, layoutRow(*row, width).height);
}

bool IssueRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    const auto* row = index.data(IssueListModel::RowRole).value<const IssueRow*>();
    if (event->type() == QEvent::ToolTip && row) {
        const QRect r(option.rect.topLeft(),
                      QSize(std::min(option.rect.width(), rowWidth(option)), option.rect.height()));
        const Geometry g = layoutRow(*row, r.width());
        const QString tip =
            badgeToolTipAt(g.badges, g.badgesWidth, issueBadges(row->issue), event->pos() - r.topLeft());
        if (!tip.isEmpty()) {
            QToolTip::showText(event->globalPos(), tip, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void IssueRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const auto* row = index.data(IssueListModel::RowRole).value<const IssueRow*>();
    if (!row)
        return;
    const QRect r(option.rect.topLeft(),
                  QSize(std::min(option.rect.width(), rowWidth(option)), option.rect.height()));
    const Geometry g = layoutRow(*row, r.width());
    painter->save();
    painter->translate(r.topLeft());
    const QRect local(0, 0, r.width(), r.height());
    // Everything in the view's palette, and the badges measured against the row's real fill: the
    // list's base with the selection or hover tint over it.
    const QPalette& pal = option.palette;
    QColor surface = pal.color(QPalette::Base);
    const QColor accent = palette::color(ColorName::accent, pal);
    if (row->isSelected) {
        const QColor fill = palette::withOpacity(accent, 0.2);
        painter->fillRect(local, fill);
        surface = palette::over(fill, surface);
    } else if (option.state & QStyle::State_MouseOver) {
        const QColor fill = palette::withOpacity(palette::color(ColorName::primary, pal), 0.05);
        painter->fillRect(local, fill);
        surface = palette::over(fill, surface);
    }
    painter->setFont(textstyle::monospaced(TextStyle::title3));
    painter->setPen(palette::readableOn(palette::color(ColorName::tertiary, pal), {surface}));
    painter->drawText(g.number, Qt::AlignLeft | Qt::AlignVCenter,
                      QStringLiteral("#") + QString::number(row->issue.number));

    const QFont titleFont = textstyle::font(TextStyle::body);
    painter->setFont(titleFont);
    painter->setPen(palette::color(ColorName::primary, pal));
    const int lineSpacing = QFontMetrics(titleFont).lineSpacing();
    for (int i = 0; i < g.titleLines.size(); ++i)
        painter->drawText(
            QRect(g.title.left(), g.title.top() + i * lineSpacing, g.title.width(), lineSpacing),
            Qt::AlignLeft | Qt::AlignVCenter, g.titleLines.at(i));
    const QList<BadgeSpec> badges = issueBadges(row->issue);
    if (!badges.isEmpty())
        paintBadgeFlow(*painter, g.badges, g.badgesWidth, badges, surface);
    if (!g.branch.isNull()) {
        // The branch symbol in green.
        QPixmap pixmap = symbols::icon(QStringLiteral("arrow.triangle.branch")).pixmap(g.branch.size());
        QPainter tint(&pixmap);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), palette::color(ColorName::green, pal));
        tint.end();
        painter->drawPixmap(g.branch, pixmap);
    }
    if (row->isSelected) {
        const QColor edge = palette::withOpacity(accent, 0.95);
        painter->fillRect(QRectF(0, 0, local.width(), 1.5), edge);
        painter->fillRect(QRectF(0, local.height() - 1.5, local.width(), 1.5), edge);
    } else if (row->showSeparator) {
        QColor line = palette::color(ColorName::separator, pal);
        line.setAlphaF(0.35f);
        painter->fillRect(QRect(kPadX, local.height() - 1, local.width() - kPadX, 1), line);
    }
    // The row the keyboard is on, while the list has the keys.
    if (option.state & QStyle::State_HasFocus)
        paintFocusRing(*painter, QRectF(local).adjusted(1, 1, -1, -1), pal, 6);
    painter->restore();
}

} // namespace quorvel
