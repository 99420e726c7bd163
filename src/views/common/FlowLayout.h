#pragma once

#include <QLayout>
#include <QList>
#include <QPoint>
#include <QSize>

#include <optional>

namespace quorvel {

// Left-to-right rows that wrap when the next item does not fit.
struct FlowArrangement {
    QSize size;
    QList<QPoint> positions; // top-left of each item, relative to the layout's origin
};

// `availableWidth` none: one row. An item that starts a row never wraps; one that ends exactly at
// the width stays; items of a row share their top edge.
FlowArrangement arrangeFlowRows(const std::optional<int>& availableWidth, const QList<QSize>& itemSizes,
                                int spacing);

// A QLayout placing its widgets by arrangeFlowRows at their size hints.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 4);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    QList<QSize> visibleSizes(QList<QLayoutItem*>* items = nullptr, std::optional<int> width = {}) const;

    QList<QLayoutItem*> m_items;
    int m_spacing;
};

} // namespace quorvel
