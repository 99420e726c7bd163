#include "views/plan/PlanActiveSection.h"

#include "app/MenuBarViewModel.h"
#include "github/GitHubService.h"
#include "system/StartTask.h"
#include "views/common/Alert.h"
#include "views/common/EmptyState.h"
#include "views/common/StartWorkSheet.h"
#include "views/plan/PlanCardList.h"
#include "views/plan/PlanDrops.h"
#include "views/plan/PlanViewModel.h"

#include <QDragEnterEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QVBoxLayout>

namespace quorvel {

PlanActiveSection::PlanActiveSection(PlanScreenInputs inputs, QWidget* parent)
    : PlanDropSection(parent)
    , m_inputs(inputs)
    , m_startWork({inputs.viewModel, inputs.planViewModel, inputs.boardViewModel, inputs.setBoardMode})
    , m_cards(new PlanCardList(inputs.cardContext(), 6, this))
    , m_empty(new EmptyState(QStringLiteral("scope"), QStringLiteral("Today's Focus"),
                             QStringLiteral("Drag an issue here from the backlog, or select one and press "
                                            "Ctrl+Shift+Return."),
                             this)) {
    setObjectName(QStringLiteral("planActiveSection"));
    setAccessibleName(QStringLiteral("Today's Focus"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_empty);
    layout->addWidget(m_cards);
    PlanViewModel* plan = m_inputs.planViewModel;
    for (auto signal : {&PlanViewModel::plansChanged, &PlanViewModel::filterQueryChanged,
                        &PlanViewModel::selectionChanged, &PlanViewModel::expandedChanged,
                        &PlanViewModel::newlyAddedItemIDChanged, &PlanViewModel::circleLoadingItemIDsChanged})
        connect(plan, signal, this, &PlanActiveSection::refresh);
    connect(plan, &PlanViewModel::circleActionRequestedForIDChanged, this,
            &PlanActiveSection::handleCircleActionRequest);
    connect(plan, &PlanViewModel::circleActionFailed, this, [this] {
        if (isVisible())
            showCircleError();
    });
    refresh();
}

void PlanActiveSection::refresh() {
    PlanViewModel* plan = m_inputs.planViewModel;
    m_items = plan->filteredItems(plan->activeItems());
    m_cards->setItems(
        m_items,
        [plan](const PlanItem& item) {
            return planCardState(*plan, item, plan->newlyAddedItemID() == item.id);
        },
        [this](const PlanItem& item) { return actionsFor(item); });
    m_empty->setVisible(m_items.isEmpty());
    m_cards->setVisible(!m_items.isEmpty());
}

PlanCardActions PlanActiveSection::actionsFor(const PlanItem& item) {
    const QUuid id = item.id;
    PlanViewModel* plan = m_inputs.planViewModel;
    QPointer<PlanActiveSection> self(this);
    PlanCardActions actions;
    if (item.status == PlanItemStatus::focused)
        actions.onStart = planItemAction(this, plan, id, &PlanActiveSection::startWork);
    if (item.status == PlanItemStatus::inProgress)
        actions.onSwitchToSession = planItemAction(this, plan, id, &PlanActiveSection::switchToSession);
    actions.onRemove = [self, id] {
        if (self)
            self->m_inputs.planViewModel->removeItem(id);
    };
    actions.onCircleAction = planItemAction(this, plan, id, &PlanActiveSection::runCircleAction);
    if (item.status != PlanItemStatus::achieved)
        actions.onCloseIssue = planItemAction(this, plan, id, &PlanActiveSection::closeIssue);
    setPlanCardNavigation(actions, this, plan, id, PlanSection::active);
    return actions;
}

void PlanActiveSection::runCircleAction(const PlanItem& item) {
    startTask(m_inputs.planViewModel, "complete a plan item",
              m_inputs.planViewModel->performCircleAction(item, m_inputs.viewModel->gitHubService()));
}

void PlanActiveSection::closeIssue(const PlanItem& item) {
    startTask(m_inputs.planViewModel, "close an issue",
              m_inputs.planViewModel->closeIssue(item, m_inputs.viewModel->gitHubService()));
}

void PlanActiveSection::startWork(const PlanItem& item) {
    const PlanStartWork::Outcome outcome = m_startWork.startWork(item);
    if (outcome.error) {
        showStartError(*outcome.error);
        return;
    }
    if (outcome.startNow) {
        startWorkDirectly(*outcome.startNow, item, outcome.choice);
        return;
    }
    if (!outcome.askFor)
        return;
    m_startWorkItem = item;
    if (m_sheet)
        m_sheet->deleteLater();
    QPointer<PlanActiveSection> self(this);
    const GitHubIssue issue = *outcome.askFor;
    m_sheet = new StartWorkSheet(
        issue, *m_inputs.viewModel->preferences(),
        [self, issue](StartWorkChoice choice) {
            if (self && self->m_startWorkItem)
                self->startWorkDirectly(issue, *self->m_startWorkItem, choice);
        },
        window());
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->present();
}

void PlanActiveSection::startWorkDirectly(const GitHubIssue& issue, const PlanItem& item,
                                          StartWorkChoice choice) {
    startTask(this, "start work on a plan item", m_startWork.startWorkDirectly(issue, item, choice),
              [this](const std::optional<QString>& error) {
                  if (error)
                      showStartError(*error);
              });
}

void PlanActiveSection::switchToSession(const PlanItem& item) {
    m_startWork.switchToSession(item);
}

void PlanActiveSection::showStartError(const QString& message) {
    if (m_alert)
        m_alert->close();
    m_alert = showAlert(window(), AlertSpec{QStringLiteral("Could Not Start"),
                                            message,
                                            {AlertButton{QStringLiteral("OK"), AlertButton::Role::cancel}}});
}

void PlanActiveSection::showCircleError() {
    PlanViewModel* plan = m_inputs.planViewModel;
    if (!plan->circleErrorMessage())
        return;
    if (m_alert && m_alert->isVisible() && m_alert->windowTitle() == QLatin1String("Action Failed")) {
        // Already on screen: it shows the newest failure.
        m_alert->setInformativeText(*plan->circleErrorMessage());
        return;
    }
    if (m_alert)
        m_alert->close();
    QPointer<PlanViewModel> guard(plan);
    m_alert = showAlert(window(), AlertSpec{QStringLiteral("Action Failed"),
                                            *plan->circleErrorMessage(),
                                            {AlertButton{QStringLiteral("OK"), AlertButton::Role::cancel}},
                                            [guard] {
                                                if (guard)
                                                    guard->setCircleErrorMessage(std::nullopt);
                                            }});
}

void PlanActiveSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A failure that came while the plan was not on screen is reported now.
    if (m_inputs.planViewModel->circleErrorMessage() && !(m_alert && m_alert->isVisible()))
        showCircleError();
}

void PlanActiveSection::handleCircleActionRequest() {
    if (const auto item = takeCircleActionRequest(*m_inputs.planViewModel, m_items))
        runCircleAction(*item);
}

bool PlanActiveSection::handleDrop(const QList<PlanDragItem>& payloads) {
    return dropOnTodaysFocus(*m_inputs.planViewModel, m_inputs.viewModel->gitHubService()->issues(),
                             payloads);
}

} // namespace quorvel
