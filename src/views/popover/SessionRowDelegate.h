#pragma once

#include <QFont>
#include <QStyledItemDelegate>

namespace quorvel {

// Paints a popover session row: the project icon, the state dot, the title and the age; while the
// pointer is over the row the age gives way to the Resume and Dismiss buttons, which the list
// shows as an editor of that row only.
class SessionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The list's side margin, the gap between rows, and the row's inner padding.
    static constexpr int kSideMargin = 10;
    static constexpr int kRowSpacing = 4;
    static constexpr int kHorizontalPadding = 8;
    static constexpr int kVerticalPadding = 6;
    static constexpr int kSpacing = 8;
    static constexpr int kButtonHeight = 22;

    explicit SessionRowDelegate(QObject* parent = nullptr);

    // The session under the pointer; its row draws no age.
    const QString& hoveredKey() const { return m_hoveredKey; }
    void setHoveredKey(const QString& key) { m_hoveredKey = key; }

    static int rowHeight();
    // The row's rounded card inside the item's rectangle, and the content inside the card.
    static QRect cardRect(const QRect& itemRect);
    static QRect contentRect(const QRect& itemRect);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

signals:
    void resumeRequested(const QString& sessionId);
    void dismissRequested(const QString& sessionId);

private:
    QString m_hoveredKey;
};

} // namespace quorvel
