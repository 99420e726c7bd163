#pragma once

#include <QWidget>

namespace quorvel {

// A one-pixel rule in the separator colour of the current palette: horizontal (across a column)
// or vertical (between controls in a row).
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(QWidget* parent = nullptr);
    Divider(Qt::Orientation orientation, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvel
