#pragma once

#include <QWidget>

namespace quorvel {

class CircleButton;

// The popover's foot: the Board button on the left, the Settings button on the right.
class PopoverFooterView : public QWidget {
    Q_OBJECT
public:
    explicit PopoverFooterView(QWidget* parent = nullptr);

signals:
    void boardClicked();
    void settingsClicked();
};

} // namespace quorvel
