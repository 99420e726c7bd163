#pragma once

namespace quorvel {

// Keys this desktop gives every window and Qt leaves to each widget, handled once for the whole
// application: Return (and Enter) press the focused push or tool button as Space does, in the
// board as in sheets and alerts; Shift+F10 opens the focused control's context menu where the Menu
// key would (a terminal keeps Shift+F10 for its program). Safe to call more than once.
void installKeyboardConventions();

} // namespace quorvel
