#pragma once

#include <QListView>
#include <QString>

namespace quorvel {

class SessionListModel;
class SessionRowDelegate;

// The popover's list of sessions: painted rows, the hovered row's buttons, and a context menu
// request per row. Hover belongs to a session, so it stays with its row through refreshes.
class SessionListView : public QListView {
    Q_OBJECT
public:
    static constexpr int kVerticalPadding = 8;

    SessionListView(SessionListModel* model, QWidget* parent = nullptr);

    SessionListModel* sessions() const { return m_model; }
    SessionRowDelegate* rowDelegate() const { return m_delegate; }
    const QString& hoveredKey() const;
    // The current row is marked only once the keyboard moves through the list.
    bool showsKeyboardFocus() const { return m_keyboardFocus; }
    // The session under the pointer (none for an empty key): its row shows the buttons.
    void setHoveredKey(const QString& key);
    // The rectangle of a session's row in the viewport, or an empty one.
    QRect rowRect(const QString& sessionId) const;

    // As tall as its rows.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void contextMenuRequested(const QString& sessionId, const QPoint& globalPos);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void hoverAt(const QPoint& viewportPos);

    SessionListModel* m_model;
    SessionRowDelegate* m_delegate;
    QPersistentModelIndex m_editorIndex;
    bool m_keyboardFocus = false;
};

} // namespace quorvel
