#include "views/plan/PlanSectionSupport.h"

#include "views/plan/PlanViewModel.h"

#include <QCoreApplication>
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

void runPlanTask(QCoro::Task<void>&& task) {
    QCoro::connect(std::move(task), QCoreApplication::instance(), [] {});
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

} // namespace quorvel
