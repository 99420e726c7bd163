#pragma once

namespace quorvel {

class BoardWindow;

// Puts the issue pane into the board's inspector place, following the board's selected project,
// with the window's banner and reminder sheet; "Add Issue" opens the issue sheet in create mode.
void attachIssuesArea(BoardWindow* board);

} // namespace quorvel
