#pragma once

#include "model/GitHubIssue.h"
#include "model/PlanDragItem.h"
#include "model/PlanItem.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPoint>

class QMimeData;
class QWidget;

namespace quorvel {

class PlanViewModel;

// Backlog rows dropped on today's focus join today's plan (when their issue is still among the
// cached open issues); plan cards dropped there change nothing. Accepted when anything was dropped.
bool dropOnTodaysFocus(PlanViewModel& plan, const QHash<QString, QList<GitHubIssue>>& openIssues,
                       const QList<PlanDragItem>& payloads);

// The items whose cards were dropped on "Achieved today", for the circle action: unfinished items
// of today's plan. An achieved card dropped there is left alone (it would reopen its issue).
QList<PlanItem> itemsDroppedOnAchieved(const PlanViewModel& plan, const QList<PlanDragItem>& payloads);

// Drags `data` from `source` (QDrag's nested event loop). The drag belongs to the application,
// not to `source`: the plan may change while the drag runs (a close on GitHub, a refresh, the day
// turning) and take the card or row it started from with it. False when `source` has gone by the
// time the drag ends: the caller must not touch itself then.
bool runPlanDrag(QWidget* source, QMimeData* data, const QPixmap& pixmap, const QPoint& hotSpot,
                 Qt::DropActions actions, Qt::DropAction defaultAction);

} // namespace quorvel
