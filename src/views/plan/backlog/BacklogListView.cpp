#include "views/plan/backlog/BacklogListView.h"

#include "views/common/Fade.h"
#include "views/plan/PlanDrops.h"
#include "views/plan/backlog/BacklogListAccessible.h"
#include "views/plan/backlog/BacklogListModel.h"
#include "views/plan/backlog/BacklogRowDelegate.h"
#include "views/plan/cards/PlanRowPainting.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>

namespace quorvel {

BacklogListView::BacklogListView(QWidget* parent)
    : QListView(parent) {
    // Before anything that asks for the list's accessible interface: the first one made is kept.
    installBacklogListAccessible();
    setAccessibleName(QStringLiteral("Backlog"));
    m_model = new BacklogListModel(this);
    m_delegate = new BacklogRowDelegate(this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setResizeMode(QListView::Adjust);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    // The list's own drag wants selected rows, and nothing is selected here: rows drag by hand.
    setDragEnabled(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                followSelection(topLeft.row(), bottomRight.row());
            });
    // Rows that come or go are not faded: the row now selected is found again.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, this, [this] { followSelection(-1, -1); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { followSelection(-1, -1); });
    m_singleClick.setSingleShot(true);
    connect(&m_singleClick, &QTimer::timeout, this, [this] {
        if (m_pendingClick)
            emit rowClicked(m_pendingClick);
        m_pendingClick = 0;
    });
}

QSize BacklogListView::sizeHint() const {
    return {QListView::sizeHint().width(), contentsSize().height() + 2 * frameWidth()};
}

QSize BacklogListView::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void BacklogListView::updateGeometries() {
    QListView::updateGeometries();
    // An open row's editor follows its row when the list is laid out again (a narrower window).
    for (int i = 0; i < m_model->rowCount(); ++i) {
        if (!m_model->row(i).isExpanded)
            continue;
        const QModelIndex index = m_model->index(i);
        if (QWidget* editor = indexWidget(index); editor && editor->geometry() != visualRect(index))
            editor->setGeometry(visualRect(index));
    }
    if (contentsSize() != m_lastContents) {
        m_lastContents = contentsSize();
        updateGeometry();
    }
}

qint64 BacklogListView::issueAt(const QPoint& viewportPos) const {
    const QModelIndex index = indexAt(viewportPos);
    return index.isValid() ? index.data(BacklogListModel::IssueIdRole).toLongLong() : 0;
}

qreal BacklogListView::selectionAmount(const BacklogRow& row) const {
    if (Fade* fade = m_selectionFades.value(row.entry.issue.id))
        return fade->value();
    return row.isSelected ? 1 : 0;
}

void BacklogListView::followSelection(int first, int last) {
    qint64 selected = m_selectedShown;
    const bool all = first < 0;
    if (all) {
        first = 0;
        last = m_model->rowCount() - 1;
        selected = 0;
    }
    for (int i = first; i <= last; ++i) {
        const BacklogRow& row = m_model->row(i);
        if (row.isSelected)
            selected = row.entry.issue.id;
        else if (row.entry.issue.id == selected)
            selected = 0;
    }
    if (selected == m_selectedShown)
        return;
    const qint64 previous = std::exchange(m_selectedShown, selected);
    announceSelection();
    if (all || !isVisible())
        return;
    // Named copies rather than a structured binding: the lambdas below capture them, which
    // clang before 16 refuses for a binding (`make lint` reads this file with clang 14).
    for (const auto& change : {std::pair{previous, false}, std::pair{selected, true}}) {
        const auto id = change.first;
        const bool on = change.second;
        if (!id)
            continue;
        Fade*& fade = m_selectionFades[id];
        if (!fade) {
            fade = new Fade(
                planrow::kSelectMs, QEasingCurve::OutCubic, [this, id](qreal) { repaintIssue(id); }, this);
            fade->jumpTo(!on);
            connect(fade, &Fade::finished, this, [this, id] {
                if (Fade* done = m_selectionFades.take(id))
                    done->deleteLater();
            });
        }
        fade->setOn(on);
    }
}

// The plan's keys move the selection, not the focus: a screen reader hears the row they reached.
void BacklogListView::announceSelection() {
    if (!m_selectedShown || !QAccessible::isActive() || !isVisible())
        return;
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || !(focus == this || focus->isAncestorOf(this)))
        return;
    if (QAccessibleInterface* row = backlogRowAccessible(this, m_selectedShown)) {
        QAccessibleEvent event(row, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void BacklogListView::repaintIssue(qint64 issueID) {
    const int row = m_model->rowOfIssue(issueID);
    if (row >= 0)
        update(m_model->index(row));
}

bool BacklogListView::isExpanded(const QModelIndex& index) const {
    return index.isValid() && m_model->row(index.row()).isExpanded;
}

int BacklogListView::partAt(const QModelIndex& index, const QPoint& viewportPos) const {
    if (!index.isValid() || isExpanded(index))
        return 0;
    const BacklogRowGeometry g =
        BacklogRowGeometry::of(visualRect(index), m_model->row(index.row()).entry.issue.title);
    if (g.addCircle.contains(viewportPos))
        return 1;
    if (g.trailingAdd.adjusted(-4, -4, 4, 4).contains(viewportPos))
        return 2;
    return 0;
}

void BacklogListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    if (event->oldSize().width() != event->size().width())
        scheduleDelayedItemsLayout();
}

void BacklogListView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressPart = partAt(index, event->position().toPoint());
    m_pressPos = event->position().toPoint();
    m_pressIndex = event->button() == Qt::LeftButton && !isExpanded(index) ? index : QModelIndex();
    QListView::mousePressEvent(event);
}

void BacklogListView::mouseReleaseEvent(QMouseEvent* event) {
    m_pressIndex = QModelIndex();
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    const qint64 id = index.data(BacklogListModel::IssueIdRole).toLongLong();
    const int part = partAt(index, pos);
    if (part != 0 && part == m_pressPart) {
        emit addClicked(id);
        return;
    }
    // An open row takes no clicks; a collapsed one selects unless a double click follows.
    if (isExpanded(index))
        return;
    m_pendingClick = id;
    m_singleClick.start(QApplication::doubleClickInterval());
}

void BacklogListView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    m_singleClick.stop();
    m_pendingClick = 0;
    if (event->button() != Qt::LeftButton || !index.isValid() || isExpanded(index) ||
        partAt(index, event->position().toPoint()) != 0)
        return;
    emit rowDoubleClicked(index.data(BacklogListModel::IssueIdRole).toLongLong());
}

void BacklogListView::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressIndex.isValid() && m_pressPart != 1 && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const QModelIndex pressed = m_pressIndex;
        m_pressIndex = QModelIndex();
        dragRow(pressed);
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    m_delegate->setHoveredAdd(index, partAt(index, event->position().toPoint()));
    QListView::mouseMoveEvent(event);
}

void BacklogListView::leaveEvent(QEvent* event) {
    m_delegate->setHoveredAdd({}, 0);
    QListView::leaveEvent(event);
}

void BacklogListView::contextMenuEvent(QContextMenuEvent* event) {
    const qint64 id = issueAt(event->pos());
    if (id)
        emit contextMenuRequested(id, event->globalPos());
}

void BacklogListView::dragRow(const QModelIndex& index) {
    QMimeData* data = m_model->mimeData({index});
    if (!data)
        return;
    // A drag is not a click: the row is not selected when it ends.
    m_singleClick.stop();
    m_pendingClick = 0;
    const QRect rect = visualRect(index).adjusted(0, 0, 0, -planrow::kRowGap);
    runPlanDrag(this, data, viewport()->grab(rect), m_pressPos - rect.topLeft(),
                Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

} // namespace quorvel
