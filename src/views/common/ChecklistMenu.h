#pragma once

#include <QMenu>

class QColor;
class QIcon;

namespace quorvel {

// A menu of things each on or off (an issue's labels): picking a checkable item, by click, Return
// or Space, turns it on or off and leaves the menu open for the next pick, as checkable menus do on
// this desktop. Its owner should not rebuild it while it is open (items would move under the
// pointer); rebuild when it closes.
class ChecklistMenu : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// A small round swatch of `color`, the icon of a label's item.
QIcon colorSwatchIcon(const QColor& color);

} // namespace quorvel
