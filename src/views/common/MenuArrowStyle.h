#pragma once

class QToolButton;

namespace quorvel {

// A tool button that opens a menu on a click draws its arrow centred at its end, as push buttons
// with a menu do, instead of the style's small arrow in the bottom-right corner.
void drawMenuArrowAtEnd(QToolButton* button);

} // namespace quorvel
