#pragma once

#include <QtGlobal>

class QAccessibleInterface;

namespace quorvel {

class BacklogListView;

// Screen readers see the backlog as a list of buttons, one per row, named by the issue's title and
// described by its metadata line: a press selects the row, "Expand" opens or closes its editor. A
// collapsed row holds its two add controls as buttons ("Add <title> to plan" and "Add to plan")
// whose press adds the issue to the plan; an open row holds its editor. Installed once, by the
// first list.
void installBacklogListAccessible();

// The row showing this issue as screen readers see it; null when no row shows it.
QAccessibleInterface* backlogRowAccessible(BacklogListView* view, qint64 issueID);

} // namespace quorvel
