#pragma once

#include <QWidget>

namespace quorvel {

// A one-pixel horizontal rule in the separator colour of the current palette.
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvel
