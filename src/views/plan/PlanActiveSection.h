#pragma once

#include "model/GitHubIssue.h"
#include "model/PlanDragItem.h"
#include "model/PlanItem.h"
#include "views/common/StartWorkSheet.h"
#include "views/plan/PlanScreenInputs.h"
#include "views/plan/PlanSectionSupport.h"
#include "views/plan/PlanStartWork.h"

#include <QPointer>

#include <QMessageBox>

namespace quorvel {

class EmptyState;
class PlanCardList;

// Today's focus: today's unfinished items (searched) as cards, or the empty state. Starts work
// on a focused item, switches to an in-progress item's session, closes and removes items, takes
// backlog rows dropped on it, runs the "Advance Item" request for its items, and reports failed
// closes and reopens of both lists ("Action Failed") and failed starts ("Could Not Start").
class PlanActiveSection : public PlanDropSection {
    Q_OBJECT
public:
    explicit PlanActiveSection(PlanScreenInputs inputs, QWidget* parent = nullptr);

    void refresh();
    PlanCardList* cardList() const { return m_cards; }
    EmptyState* emptyState() const { return m_empty; }
    const QList<PlanItem>& items() const { return m_items; }

    // The card actions, as the cards call them.
    void startWork(const PlanItem& item);
    void startWorkDirectly(const GitHubIssue& issue, const PlanItem& item, StartWorkChoice choice);
    void switchToSession(const PlanItem& item);
    void runCircleAction(const PlanItem& item);
    void closeIssue(const PlanItem& item);
    // True when the drop was accepted.
    bool handleDrop(const QList<PlanDragItem>& payloads) override;

    QMessageBox* openAlert() const { return m_alert; }
    StartWorkSheet* startWorkSheet() const { return m_sheet; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void handleCircleActionRequest();
    void showStartError(const QString& message);
    void showCircleError();
    PlanCardActions actionsFor(const PlanItem& item);

    PlanScreenInputs m_inputs;
    PlanStartWork m_startWork;
    PlanCardList* m_cards;
    EmptyState* m_empty;
    QList<PlanItem> m_items;
    QPointer<QMessageBox> m_alert;
    QPointer<StartWorkSheet> m_sheet;
    std::optional<PlanItem> m_startWorkItem;
};

} // namespace quorvel
