#pragma once

#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

class QListView;

namespace quorvel {

struct BacklogRow;

// Where the parts of a collapsed backlog row sit.
struct BacklogRowGeometry {
    QRect card;
    QRect addCircle;
    QRect title;
    QRect metadata;
    QRect trailingAdd;
    QRect content; // the drag source: title, metadata and trailing icon

    static BacklogRowGeometry of(const QRect& itemRect, const QString& title);
    // The same, given the title's height (measuring it is the costly part).
    static BacklogRowGeometry of(const QRect& itemRect,
                                 const std::function<int(int titleWidth)>& titleHeight);
};

// Paints a backlog row: the dashed add circle, the title (two lines at most), the metadata line and
// the trailing add icon; an open row only its raised background, under its editor widget.
class BacklogRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit BacklogRowDelegate(QListView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The open row's height follows its editor.
    void editorHeightChanged(const QModelIndex& index);
    void setHoveredAdd(const QModelIndex& index, int part);

private:
    QPointer<QListView> m_view;
    // Each title's width on one line: a row's height at any list width follows from it.
    struct CachedTitle {
        QString title;
        int advance = 0;
    };
    mutable QHash<qint64, CachedTitle> m_titles;
    QPersistentModelIndex m_hovered;
    int m_hoveredPart = 0;
};

} // namespace quorvel
