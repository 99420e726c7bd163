#include "views/plan/PlanSectionSupport.h"

#include "views/plan/PlanViewModel.h"

#include <QDragEnterEvent>
#include <QMimeData>

namespace quorvel {

PlanDropSection::PlanDropSection(QWidget* parent)
    : QWidget(parent) {
    setAcceptDrops(true);
}

void PlanDropSection::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(PlanDragItem::mimeType()))
        event->acceptProposedAction();
}

void PlanDropSection::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasFormat(PlanDragItem::mimeType()))
        event->acceptProposedAction();
}

void PlanDropSection::dropEvent(QDropEvent* event) {
    QList<PlanDragItem> payloads;
    if (auto payload = PlanDragItem::fromMimeData(event->mimeData()))
        payloads.append(*payload);
    if (handleDrop(payloads))
        event->acceptProposedAction();
    else
        event->ignore();
}

std::optional<PlanItem> takeCircleActionRequest(PlanViewModel& plan, const QList<PlanItem>& items) {
    const auto requested = plan.circleActionRequestedForID();
    if (!requested)
        return std::nullopt;
    for (const PlanItem& item : items) {
        if (item.id == *requested) {
            plan.setCircleActionRequestedForID(std::nullopt);
            return item;
        }
    }
    return std::nullopt;
}

std::optional<PlanItem> currentPlanItem(const PlanViewModel& plan, const QUuid& id) {
    return plan.todayItem(id);
}

void setPlanCardNavigation(PlanCardActions& actions, QObject* section, PlanViewModel* plan, const QUuid& id,
                           PlanSection where) {
    QPointer<QObject> self(section);
    actions.onSelect = [self, plan, id, where] {
        if (self)
            plan->selectItem(id, where);
    };
    actions.onToggleExpand = [self, plan, id] {
        if (self)
            plan->toggleExpanded(id);
    };
}

PlanCardState planCardState(const PlanViewModel& plan, const PlanItem& item, bool isNewlyAdded) {
    return PlanCardState{isNewlyAdded, plan.selectedItemID() == item.id,
                         plan.circleLoadingItemIDs().contains(item.id), plan.expandedItemID() == item.id};
}

} // namespace quorvel
