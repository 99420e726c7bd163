#include "views/plan/backlog/BacklogRowDelegate.h"

#include "views/common/Palette.h"
#include "views/plan/backlog/BacklogListModel.h"
#include "views/plan/backlog/BacklogListView.h"
#include "views/plan/cards/PlanRowPainting.h"

#include <QListView>
#include <QPainter>

namespace quorvel {

BacklogRowGeometry BacklogRowGeometry::of(const QRect& itemRect, const QString& title) {
    return of(itemRect, [&title](int width) { return planrow::titleHeight(title, width); });
}

BacklogRowGeometry BacklogRowGeometry::of(const QRect& itemRect,
                                          const std::function<int(int titleWidth)>& titleHeight) {
    using namespace planrow;
    BacklogRowGeometry g;
    g.card = itemRect.adjusted(0, 0, 0, -kRowGap);
    const QRect inner = g.card.adjusted(kHorizontal, kCollapsedVertical, -kHorizontal, -kCollapsedVertical);
    g.addCircle = QRect(inner.left(), inner.top(), kLeadingSide, kLeadingSide);
    const int iconSide = 16;
    g.trailingAdd = QRect(inner.right() - iconSide + 1, inner.top() + (inner.height() - iconSide) / 2,
                          iconSide, iconSide);
    const int left = g.addCircle.right() + 1 + kLeadingGap;
    const int width = std::max(10, g.trailingAdd.left() - 8 - left);
    g.title = QRect(left, inner.top(), width, titleHeight(width));
    g.metadata = QRect(left, g.title.bottom() + 1 + 3, width, metadataHeight());
    g.content = QRect(left, inner.top(), inner.right() - left + 1, inner.height());
    return g;
}

BacklogRowDelegate::BacklogRowDelegate(QListView* view)
    : QStyledItemDelegate(view)
    , m_view(view) {}

void BacklogRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const auto* model = qobject_cast<const BacklogListModel*>(index.model());
    if (!model)
        return;
    const BacklogRow& row = model->row(index.row());
    const QPalette& pal = option.palette;
    if (row.isExpanded) {
        planrow::paintBackground(*painter,
                                 option.rect.adjusted(0, planrow::kExpandedMargin, 0,
                                                      -planrow::kExpandedMargin - planrow::kRowGap),
                                 pal, true, 0);
        return;
    }
    const BacklogRowGeometry g = BacklogRowGeometry::of(option.rect, row.entry.issue.title);
    const auto* list = qobject_cast<const BacklogListView*>(m_view.data());
    planrow::paintBackground(*painter, g.card, pal, false,
                             list ? list->selectionAmount(row) : qreal(row.isSelected));
    const bool hovered = m_hovered == index;
    planrow::paintAddCircle(*painter, g.addCircle, pal, hovered && m_hoveredPart == 1);
    planrow::paintTitle(*painter, g.title, row.entry.issue.title, palette::color(ColorName::secondary, pal),
                        false);
    planrow::Metadata metadata;
    metadata.projectName = row.entry.projectName;
    metadata.projectColor = row.repoColor;
    metadata.number = row.entry.issue.number;
    metadata.numberTertiary = true;
    metadata.labels = row.entry.issue.labels;
    if (row.entry.issue.milestone)
        metadata.milestone = row.entry.issue.milestone->title;
    planrow::paintMetadata(*painter, g.metadata, pal, metadata);
    planrow::paintSymbol(
        *painter, g.trailingAdd, QStringLiteral("plus.circle"),
        palette::color(hovered && m_hoveredPart == 2 ? ColorName::primary : ColorName::secondary, pal),
        g.trailingAdd.width());
}

QSize BacklogRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const auto* model = qobject_cast<const BacklogListModel*>(index.model());
    if (!model || !m_view)
        return {};
    const BacklogRow& row = model->row(index.row());
    const int width = m_view->viewport()->width();
    if (row.isExpanded) {
        QWidget* editor = m_view->indexWidget(index);
        const int height = editor ? editor->sizeHint().height() : 120;
        return {width, height};
    }
    // Measuring a title is the costly part of a layout: keep its width on one line per issue.
    CachedTitle& cached = m_titles[row.entry.issue.id];
    if (cached.title.isNull() || cached.title != row.entry.issue.title)
        cached = {row.entry.issue.title, planrow::titleAdvance(row.entry.issue.title)};
    const int advance = cached.advance;
    const BacklogRowGeometry g = BacklogRowGeometry::of(QRect(0, 0, width, 100), [advance](int titleWidth) {
        return planrow::titleHeightForAdvance(advance, titleWidth);
    });
    const int content = g.title.height() + 3 + g.metadata.height();
    return {width,
            2 * planrow::kCollapsedVertical + std::max(planrow::kLeadingSide, content) + planrow::kRowGap};
}

void BacklogRowDelegate::editorHeightChanged(const QModelIndex& index) {
    emit sizeHintChanged(index);
}

void BacklogRowDelegate::setHoveredAdd(const QModelIndex& index, int part) {
    if (m_hovered == index && m_hoveredPart == part)
        return;
    const QPersistentModelIndex previous = m_hovered;
    m_hovered = index;
    m_hoveredPart = part;
    if (m_view) {
        if (previous.isValid())
            m_view->update(previous);
        if (index.isValid())
            m_view->update(index);
    }
}

} // namespace quorvel
