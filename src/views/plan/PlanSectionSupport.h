#pragma once

#include "model/PlanDragItem.h"
#include "model/PlanItem.h"
#include "views/plan/PlanItemCardBase.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class PlanViewModel;
enum class PlanSection;

// A plan list that takes dropped plan drags: a hover changes nothing on screen; the drop is
// handed to handleDrop, whose answer accepts or refuses it.
class PlanDropSection : public QWidget {
    Q_OBJECT
public:
    explicit PlanDropSection(QWidget* parent = nullptr);

    virtual bool handleDrop(const QList<PlanDragItem>& payloads) = 0;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// The menu's "Advance Item" request when it names one of `items`: the request is cleared and the
// item given; otherwise the request stays for the other list.
std::optional<PlanItem> takeCircleActionRequest(PlanViewModel& plan, const QList<PlanItem>& items);

// The item with `id` as today's plan holds it now, if it still does.
std::optional<PlanItem> currentPlanItem(const PlanViewModel& plan, const QUuid& id);

// A card action that runs `action` on the item as it is when the action runs; it does nothing once
// the section has gone or the item has left today's plan.
template <typename Section>
std::function<void()> planItemAction(Section* section, PlanViewModel* plan, const QUuid& id,
                                     void (Section::*action)(const PlanItem&)) {
    return [self = QPointer<Section>(section), plan, id, action] {
        if (!self)
            return;
        if (const auto current = currentPlanItem(*plan, id))
            (self.data()->*action)(*current);
    };
}

// The select and expand actions every card offers, live only while `section` is.
void setPlanCardNavigation(PlanCardActions& actions, QObject* section, PlanViewModel* plan, const QUuid& id,
                           PlanSection where);

// How a section shows the card of `item` in `plan`.
PlanCardState planCardState(const PlanViewModel& plan, const PlanItem& item, bool isNewlyAdded);

} // namespace quorvel
