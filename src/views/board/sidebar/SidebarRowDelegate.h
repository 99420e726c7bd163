#pragma once

#include "model/SessionIndicatorStyle.h"

#include <QDateTime>
#include <QStyledItemDelegate>

#include <functional>

namespace quorvel {

class SidebarListModel;

// Paints the sidebar's section headers and rows: the state indicator, the title styled by the
// row model, the age and its fade read from `lastActive` against the clock at paint time, the
// pinned row's project line, the dismissed row's restore button and second line.
class SidebarRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 28;
    static constexpr int kRowHeight = 28;
    static constexpr int kTwoLineRowHeight = 42;
    // The row a project's workspace tabs sit in (the tabs themselves are a widget on it).
    static constexpr int kWorkspaceTabsHeight = 34;

    explicit SidebarRowDelegate(SidebarListModel* model, QObject* parent = nullptr);

    void setIndicatorStyle(SessionIndicatorStyle style) { m_style = style; }
    SessionIndicatorStyle indicatorStyle() const { return m_style; }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    QDateTime now() const { return m_clock(); }
    void setExpandedLookup(std::function<bool(const QModelIndex&)> lookup) {
        m_isExpanded = std::move(lookup);
    }
    void setHoveredIndex(const QPersistentModelIndex& index) { m_hovered = index; }

    // Where a dismissed row's restore button sits within the row's rectangle.
    static QRect restoreButtonRect(const QRect& rowRect);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The restore button's help text over a dismissed row's button, the row's title elsewhere.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    void paintHeader(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    SidebarListModel* m_model;
    SessionIndicatorStyle m_style = SessionIndicatorStyle::rails;
    std::function<QDateTime()> m_clock;
    std::function<bool(const QModelIndex&)> m_isExpanded;
    QPersistentModelIndex m_hovered;
};

} // namespace quorvel
