#include "views/common/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace quorvel {

FlowArrangement arrangeFlowRows(const std::optional<int>& availableWidth, const QList<QSize>& itemSizes,
                                int spacing) {
    FlowArrangement result;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    int usedWidth = 0;
    for (const QSize& size : itemSizes) {
        if (x > 0 && availableWidth && x + size.width() > *availableWidth) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        result.positions.append(QPoint(x, y));
        rowHeight = std::max(rowHeight, size.height());
        x += size.width() + spacing;
        usedWidth = std::max(usedWidth, x - spacing);
    }
    result.size = QSize(usedWidth, y + rowHeight);
    return result;
}

FlowLayout::FlowLayout(QWidget* parent, int spacing)
    : QLayout(parent)
    , m_spacing(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QList<QSize> FlowLayout::visibleSizes(QList<QLayoutItem*>* items, std::optional<int> width) const {
    // A hidden widget takes no place and no spacing; none is wider than the row.
    QList<QSize> sizes;
    for (QLayoutItem* item : m_items) {
        if (item->widget() && item->widget()->isHidden())
            continue;
        QSize size = item->sizeHint();
        if (width)
            size.setWidth(std::max(std::min(size.width(), *width), item->minimumSize().width()));
        sizes.append(size);
        if (items)
            items->append(item);
    }
    return sizes;
}

QSize FlowLayout::sizeHint() const {
    return arrangeFlowRows(std::nullopt, visibleSizes(), m_spacing).size;
}

QSize FlowLayout::minimumSize() const {
    // An item narrower than its size hint fits (a badge cut short), so the narrowest the layout
    // gets is its widest item's minimum.
    int widest = 0;
    for (QLayoutItem* item : m_items)
        if (!(item->widget() && item->widget()->isHidden()))
            widest = std::max(widest, item->minimumSize().width());
    return QSize(widest, heightForWidth(widest));
}

int FlowLayout::heightForWidth(int width) const {
    return arrangeFlowRows(width, visibleSizes(nullptr, width), m_spacing).size.height();
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    QList<QLayoutItem*> items;
    const QList<QSize> sizes = visibleSizes(&items, rect.width());
    const FlowArrangement arrangement = arrangeFlowRows(rect.width(), sizes, m_spacing);
    for (int i = 0; i < items.size(); ++i)
        items.at(i)->setGeometry(QRect(rect.topLeft() + arrangement.positions.at(i), sizes.at(i)));
}

} // namespace quorvel
