#pragma once

#include <QTreeView>

#include <functional>

namespace quorvel {

class SidebarListModel;
class SidebarRowDelegate;

// The tree the sidebar's list is shown in: sections at the top level, flat and without branch
// lines, each header toggling its section. Ctrl- and Shift-click choose several rows. A right
// click leaves the selection as it is (the menu acts on the row or on the whole selection). While
// the board shows the plan a click on a row is reported instead of selecting.
class SidebarListView : public QTreeView {
    Q_OBJECT
public:
    SidebarListView(SidebarListModel* model, SidebarRowDelegate* delegate, QWidget* parent = nullptr);

    // True while clicks on rows bring the board back from the plan instead of selecting.
    void setPlanModeTaps(std::function<bool()> active) { m_planModeTaps = std::move(active); }
    SidebarRowDelegate* rowDelegate() const { return m_delegate; }

signals:
    void headerClicked(const QModelIndex& index);
    void rowTappedInPlanMode(const QString& key);
    void restoreClicked(const QString& key);
    void contextMenuRequested(const QModelIndex& index, const QPoint& globalPos);
    // The user chose the row's session with a click or Return: its terminal may take the keys.
    void rowChosen(const QString& key);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void setHovered(const QModelIndex& index);

    SidebarListModel* m_model;
    SidebarRowDelegate* m_delegate;
    std::function<bool()> m_planModeTaps;
    QPersistentModelIndex m_hovered;
};

} // namespace quorvel
