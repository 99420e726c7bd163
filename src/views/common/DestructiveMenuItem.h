#pragma once

class QAction;
class QMenu;

namespace quorvel {

// Marks a menu entry as destructive: its title is drawn in red (white while highlighted, as the
// style draws highlighted entries). The entry must already be in `menu`.
void markDestructive(QMenu* menu, QAction* action);

} // namespace quorvel
