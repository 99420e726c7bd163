#include "views/board/sidebar/SidebarListView.h"

#include "views/board/sidebar/SidebarListModel.h"
#include "views/board/sidebar/SidebarRowDelegate.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quorvel {

SidebarListView::SidebarListView(SidebarListModel* model, SidebarRowDelegate* delegate, QWidget* parent)
    : QTreeView(parent)
    , m_model(model)
    , m_delegate(delegate)
    , m_planModeTaps([] { return false; }) {
    setModel(model);
    setItemDelegate(delegate);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(false);
    setAnimated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("Sessions"));
    delegate->setExpandedLookup([this](const QModelIndex& index) { return isExpanded(index); });
}

void SidebarListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // The delegate paints the whole row, selection included: no style row panel under it.
    QStyleOptionViewItem opt = option;
    opt.rect = QRect(0, option.rect.top(), viewport()->width(), option.rect.height());
    if (selectionModel()->isSelected(index))
        opt.state |= QStyle::State_Selected;
    else
        opt.state &= ~QStyle::State_Selected;
    // The row the keyboard is on (QTreeView's own row painting, replaced here, would mark it).
    if (hasFocus() && index == currentIndex())
        opt.state |= QStyle::State_HasFocus;
    else
        opt.state &= ~QStyle::State_HasFocus;
    m_delegate->paint(painter, opt, index);
}

void SidebarListView::drawBranches(QPainter*, const QRect&, const QModelIndex&) const {}

void SidebarListView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && index.isValid()) {
        if (m_model->sectionAt(index)) {
            emit headerClicked(index);
            event->accept();
            return;
        }
        if (const SidebarRow* row = m_model->rowAt(index)) {
            if (m_planModeTaps()) {
                emit rowTappedInPlanMode(row->key);
                emit rowChosen(row->key);
                event->accept();
                return;
            }
            if (row->kind == SidebarRowKind::dismissed &&
                SidebarRowDelegate::restoreButtonRect(
                    QRect(0, visualRect(index).top(), viewport()->width(), visualRect(index).height()))
                    .adjusted(-2, -2, 2, 2)
                    .contains(event->position().toPoint())) {
                emit restoreClicked(row->key);
                event->accept();
                return;
            }
            const QString key = row->key;
            const bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) == 0;
            QTreeView::mousePressEvent(event);
            if (plain)
                emit rowChosen(key);
            return;
        }
    }
    QTreeView::mousePressEvent(event);
}

void SidebarListView::keyPressEvent(QKeyEvent* event) {
    const bool plainReturn = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                             (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const QModelIndex index = currentIndex();
    if (!plainReturn || !index.isValid()) {
        QTreeView::keyPressEvent(event);
        return;
    }
    event->accept();
    if (m_model->sectionAt(index)) {
        emit headerClicked(index);
        return;
    }
    const SidebarRow* row = m_model->rowAt(index);
    if (!row)
        return;
    const QString key = row->key;
    if (m_planModeTaps()) {
        emit rowTappedInPlanMode(key);
    } else if (!selectionModel()->isSelected(index)) {
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    emit rowChosen(key);
}

QItemSelectionModel::SelectionFlags SidebarListView::selectionCommand(const QModelIndex& index,
                                                                      const QEvent* event) const {
    // The arrows stop on a project header (Return folds it) without choosing it, as a click on
    // it chooses nothing: the session shown stays.
    if (m_model->sectionAt(index))
        return QItemSelectionModel::NoUpdate;
    return QTreeView::selectionCommand(index, event);
}

void SidebarListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second click of a double click toggles a header again and taps a row again in plan
    // mode; on rows it is otherwise an ordinary click (nothing opens or edits).
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton &&
        (m_model->sectionAt(index) || (m_planModeTaps() && m_model->rowAt(index)))) {
        mousePressEvent(event);
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void SidebarListView::mouseMoveEvent(QMouseEvent* event) {
    setHovered(indexAt(event->position().toPoint()));
    QTreeView::mouseMoveEvent(event);
}

void SidebarListView::leaveEvent(QEvent* event) {
    setHovered({});
    QTreeView::leaveEvent(event);
}

void SidebarListView::setHovered(const QModelIndex& index) {
    if (index == m_hovered)
        return;
    const QModelIndex old = m_hovered;
    m_hovered = index;
    m_delegate->setHoveredIndex(m_hovered);
    if (old.isValid())
        viewport()->update(visualRect(old).adjusted(0, 0, viewport()->width(), 0));
    if (index.isValid())
        viewport()->update(visualRect(index).adjusted(0, 0, viewport()->width(), 0));
}

void SidebarListView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    emit contextMenuRequested(index, event->globalPos());
    event->accept();
}

} // namespace quorvel
