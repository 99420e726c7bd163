#pragma once

#include "model/GitHubIssue.h"
#include "model/PlanDragItem.h"
#include "model/PlanItem.h"

#include <QHash>
#include <QList>

namespace quorvel {

class PlanViewModel;

// Backlog rows dropped on today's focus join today's plan (when their issue is still among the
// cached open issues); plan cards dropped there change nothing. Accepted when anything was dropped.
bool dropOnTodaysFocus(PlanViewModel& plan, const QHash<QString, QList<GitHubIssue>>& openIssues,
                       const QList<PlanDragItem>& payloads);

// The items whose cards were dropped on "Achieved today", for the circle action: unfinished items
// of today's plan. An achieved card dropped there is left alone (it would reopen its issue).
QList<PlanItem> itemsDroppedOnAchieved(const PlanViewModel& plan, const QList<PlanDragItem>& payloads);

} // namespace quorvel
