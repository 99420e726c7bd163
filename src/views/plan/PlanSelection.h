#pragma once

#include "app/MainMenuCommands.h"

#include <QList>
#include <QUuid>

#include <optional>

namespace quorvel {

// The plan's keyboard selection: a plan item with its section, or a backlog row (by the backlog's
// issue id), or a section with no row, or nothing.
struct PlanSelection {
    std::optional<QUuid> itemID;
    std::optional<qint64> backlogIssueID;
    std::optional<PlanSection> section;
    bool operator==(const PlanSelection&) const = default;
};

// The rows in the order the screen shows them: today's focus, achieved, then the backlog.
struct PlanSelectionRows {
    QList<QUuid> active;
    QList<QUuid> achieved;
    QList<qint64> backlog;
};

// The selection one row up (step < 0) or down from `current`, clamped at both ends; with no
// current row (none, or one no longer shown) down picks the first row and up the last. None when
// there are no rows.
std::optional<PlanSelection> movedPlanSelection(const PlanSelection& current, const PlanSelectionRows& rows,
                                                int step);
// Tab: the next section (today's focus after none or the backlog), no row.
PlanSelection cycledPlanSection(const PlanSelection& current);

} // namespace quorvel
