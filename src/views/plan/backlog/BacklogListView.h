#pragma once

#include <QHash>
#include <QListView>
#include <QPersistentModelIndex>
#include <QTimer>

namespace quorvel {

class BacklogListModel;
class BacklogRowDelegate;
class Fade;
struct BacklogRow;

// The backlog's rows as one list as tall as its rows: the plan screen scrolls it with the rest
// of the plan. A click selects a row once no second click follows, a double click opens it,
// the add circle and the add icon add its issue; a closed row drags (all but its add circle) as a
// backlog payload.
class BacklogListView : public QListView {
    Q_OBJECT
public:
    explicit BacklogListView(QWidget* parent = nullptr);

    BacklogListModel* backlogModel() const { return m_model; }
    BacklogRowDelegate* rowDelegate() const { return m_delegate; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The issue under a point of the viewport; 0 for none.
    qint64 issueAt(const QPoint& viewportPos) const;
    // How much of the selection blue a row shows: 0 to 1, in between while it fades.
    qreal selectionAmount(const BacklogRow& row) const;

signals:
    void rowClicked(qint64 issueID);
    void rowDoubleClicked(qint64 issueID);
    void addClicked(qint64 issueID);
    void contextMenuRequested(qint64 issueID, const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // 0 outside the row's controls, 1 on the add circle, 2 on the trailing add icon.
    int partAt(const QModelIndex& index, const QPoint& viewportPos) const;
    bool isExpanded(const QModelIndex& index) const;
    // Drags the row's issue as a backlog payload, a picture of the row under the pointer.
    void dragRow(const QModelIndex& index);
    // Fades the blue from the row that was selected to the one that is.
    void followSelection(int first, int last);
    void repaintIssue(qint64 issueID);
    void announceSelection();

    BacklogListModel* m_model;
    BacklogRowDelegate* m_delegate;
    QTimer m_singleClick;
    qint64 m_pendingClick = 0;
    int m_pressPart = 0;
    QPersistentModelIndex m_pressIndex;
    QPoint m_pressPos;
    QSize m_lastContents;
    qint64 m_selectedShown = 0;
    QHash<qint64, Fade*> m_selectionFades; // only while they run
};

} // namespace quorvel
