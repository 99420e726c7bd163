#include "views/plan/PlanDrops.h"

#include "views/plan/PlanViewModel.h"

#include <QCoreApplication>
#include <QDrag>
#include <QPointer>
#include <QWidget>

namespace quorvel {

bool dropOnTodaysFocus(PlanViewModel& plan, const QHash<QString, QList<GitHubIssue>>& openIssues,
                       const QList<PlanDragItem>& payloads) {
    if (payloads.isEmpty())
        return false;
    for (const PlanDragItem& payload : payloads) {
        if (payload.source != PlanDragItem::Source::backlog)
            continue;
        for (const GitHubIssue& issue : openIssues.value(payload.repoFullName)) {
            if (issue.number == payload.issueNumber) {
                plan.addIssue(issue, payload.repoFullName);
                break;
            }
        }
    }
    return true;
}

QList<PlanItem> itemsDroppedOnAchieved(const PlanViewModel& plan, const QList<PlanDragItem>& payloads) {
    QList<PlanItem> result;
    const QList<PlanItem> today = plan.todayItems();
    for (const PlanDragItem& payload : payloads) {
        if (payload.source != PlanDragItem::Source::active)
            continue;
        for (const PlanItem& item : today) {
            if (item.id.toString(QUuid::WithoutBraces).compare(payload.itemID, Qt::CaseInsensitive) == 0) {
                if (item.status != PlanItemStatus::achieved)
                    result.append(item);
                break;
            }
        }
    }
    return result;
}

bool runPlanDrag(QWidget* source, QMimeData* data, const QPixmap& pixmap, const QPoint& hotSpot,
                 Qt::DropActions actions, Qt::DropAction defaultAction) {
    QPointer<QWidget> alive(source);
    auto* drag = new QDrag(QCoreApplication::instance());
    drag->setMimeData(data);
    drag->setPixmap(pixmap);
    drag->setHotSpot(hotSpot);
    drag->exec(actions, defaultAction);
    return !alive.isNull();
}

} // namespace quorvel
