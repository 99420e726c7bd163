#include "views/popover/SessionListView.h"

#include "views/popover/SessionListModel.h"
#include "views/popover/SessionRowDelegate.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace quorvel {

SessionListView::SessionListView(SessionListModel* model, QWidget* parent)
    : QListView(parent)
    , m_model(model)
    , m_delegate(new SessionRowDelegate(this)) {
    setObjectName(QStringLiteral("popover-session-list"));
    setAccessibleName(QStringLiteral("Sessions"));
    setModel(model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setViewportMargins(0, kVerticalPadding, 0, kVerticalPadding);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // A removed row takes its hover with it.
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!hoveredKey().isEmpty() && m_model->rowOf(hoveredKey()) < 0)
            setHoveredKey({});
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { updateGeometry(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { updateGeometry(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { updateGeometry(); });
}

const QString& SessionListView::hoveredKey() const {
    return m_delegate->hoveredKey();
}

void SessionListView::setHoveredKey(const QString& key) {
    if (key == m_delegate->hoveredKey() && (key.isEmpty() || m_editorIndex.isValid()))
        return;
    if (m_editorIndex.isValid()) {
        closePersistentEditor(m_editorIndex);
        update(m_editorIndex);
    }
    m_editorIndex = QPersistentModelIndex();
    m_delegate->setHoveredKey(key);
    const int row = key.isEmpty() ? -1 : m_model->rowOf(key);
    if (row >= 0) {
        m_editorIndex = m_model->index(row);
        openPersistentEditor(m_editorIndex);
        update(m_editorIndex);
    } else if (!key.isEmpty()) {
        m_delegate->setHoveredKey({});
    }
}

QRect SessionListView::rowRect(const QString& sessionId) const {
    const int row = m_model->rowOf(sessionId);
    return row < 0 ? QRect() : visualRect(m_model->index(row));
}

QSize SessionListView::sizeHint() const {
    return {QListView::sizeHint().width(),
            m_model->rowCount() * SessionRowDelegate::rowHeight() + 2 * kVerticalPadding};
}

QSize SessionListView::minimumSizeHint() const {
    return {0, SessionRowDelegate::rowHeight() + 2 * kVerticalPadding};
}

void SessionListView::hoverAt(const QPoint& viewportPos) {
    const QModelIndex index = indexAt(viewportPos);
    setHoveredKey(index.isValid() ? index.data(SessionListModel::SessionIdRole).toString() : QString());
}

void SessionListView::mouseMoveEvent(QMouseEvent* event) {
    hoverAt(event->position().toPoint());
    QListView::mouseMoveEvent(event);
}

bool SessionListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave)
        setHoveredKey({});
    return QListView::viewportEvent(event);
}

void SessionListView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    // The rows moved under a resting pointer.
    if (viewport()->underMouse())
        hoverAt(viewport()->mapFromGlobal(QCursor::pos()));
}

void SessionListView::keyPressEvent(QKeyEvent* event) {
    m_keyboardFocus = true;
    QListView::keyPressEvent(event);
    viewport()->update();
}

void SessionListView::focusOutEvent(QFocusEvent* event) {
    m_keyboardFocus = false;
    QListView::focusOutEvent(event);
}

void SessionListView::contextMenuEvent(QContextMenuEvent* event) {
    QModelIndex index;
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    } else {
        index = currentIndex();
        if (index.isValid())
            at = viewport()->mapToGlobal(visualRect(index).center());
    }
    if (!index.isValid())
        return;
    emit contextMenuRequested(index.data(SessionListModel::SessionIdRole).toString(), at);
}

} // namespace quorvel
