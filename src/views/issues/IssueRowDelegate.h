#pragma once

#include <QStyledItemDelegate>

namespace quorvel {

// Paints one issue row: number, title (two lines at most), milestone and label badges flowed
// under it, the linked-branch symbol, the selection fill and edges, and the separator.
class IssueRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A badge cut short shows its whole name.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

} // namespace quorvel
