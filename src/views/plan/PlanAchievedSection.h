#pragma once

#include "model/PlanDragItem.h"
#include "model/PlanItem.h"
#include "views/plan/PlanScreenInputs.h"
#include "views/plan/PlanSectionSupport.h"

namespace quorvel {

class EmptyState;
class PlanCardList;

// "Achieved today": today's achieved items (searched) as cards under a green rule, or the empty
// state. Reopens issues (circle or menu), marks cards of today's focus dropped on it done, and
// runs the "Advance Item" request for its items. Its failures are reported by today's focus.
class PlanAchievedSection : public PlanDropSection {
    Q_OBJECT
public:
    explicit PlanAchievedSection(PlanScreenInputs inputs, QWidget* parent = nullptr);

    void refresh();
    PlanCardList* cardList() const { return m_cards; }
    EmptyState* emptyState() const { return m_empty; }
    const QList<PlanItem>& items() const { return m_items; }

    void runCircleAction(const PlanItem& item);
    void reopenIssue(const PlanItem& item);
    bool handleDrop(const QList<PlanDragItem>& payloads) override;

private:
    void handleCircleActionRequest();
    PlanCardActions actionsFor(const PlanItem& item);

    PlanScreenInputs m_inputs;
    PlanCardList* m_cards;
    EmptyState* m_empty;
    QList<PlanItem> m_items;
};

} // namespace quorvel
