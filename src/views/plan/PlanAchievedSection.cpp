#include "views/plan/PlanAchievedSection.h"

#include "app/MenuBarViewModel.h"
#include "system/StartTask.h"
#include "views/common/EmptyState.h"
#include "views/common/Palette.h"
#include "views/common/TextStyle.h"
#include "views/plan/PlanCardList.h"
#include "views/plan/PlanDrops.h"
#include "views/plan/PlanViewModel.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

namespace quorvel {

namespace {

// A 1-pixel green rule at 30 % that takes the free width.
class GreenRule : public QWidget {
public:
    explicit GreenRule(QWidget* parent)
        : QWidget(parent) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette::withOpacity(palette::color(ColorName::green, palette()), 0.3));
    }
};

} // namespace

PlanAchievedSection::PlanAchievedSection(PlanScreenInputs inputs, QWidget* parent)
    : PlanDropSection(parent)
    , m_inputs(inputs)
    , m_cards(new PlanCardList(inputs.cardContext(), 8, this))
    , m_empty(new EmptyState(QStringLiteral("checkmark.circle.trianglebadge.exclamationmark"),
                             QStringLiteral("No Achieved Items"),
                             QStringLiteral("Drag items here or tap the circle to mark them done."), this)) {
    setObjectName(QStringLiteral("planAchievedSection"));
    setAccessibleName(QStringLiteral("Achieved today"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new GreenRule(this), 1);
    auto* title = new QLabel(QStringLiteral("Achieved today"), this);
    title->setObjectName(QStringLiteral("achievedHeader"));
    title->setFont(textstyle::font(TextStyle::caption, QFont::Bold));
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, palette::color(ColorName::green, palette()));
    title->setPalette(titlePalette);
    header->addWidget(title);
    header->addWidget(new GreenRule(this), 1);
    layout->addLayout(header);
    layout->addWidget(m_cards);
    layout->addWidget(m_empty);
    PlanViewModel* plan = m_inputs.planViewModel;
    for (auto signal :
         {&PlanViewModel::plansChanged, &PlanViewModel::filterQueryChanged, &PlanViewModel::selectionChanged,
          &PlanViewModel::expandedChanged, &PlanViewModel::circleLoadingItemIDsChanged})
        connect(plan, signal, this, &PlanAchievedSection::refresh);
    connect(plan, &PlanViewModel::circleActionRequestedForIDChanged, this,
            &PlanAchievedSection::handleCircleActionRequest);
    refresh();
}

void PlanAchievedSection::refresh() {
    PlanViewModel* plan = m_inputs.planViewModel;
    m_items = plan->filteredItems(plan->achievedItems());
    m_cards->setItems(
        m_items, [plan](const PlanItem& item) { return planCardState(*plan, item, false); },
        [this](const PlanItem& item) { return actionsFor(item); });
    m_empty->setVisible(m_items.isEmpty());
    m_cards->setVisible(!m_items.isEmpty());
}

PlanCardActions PlanAchievedSection::actionsFor(const PlanItem& item) {
    PlanViewModel* plan = m_inputs.planViewModel;
    PlanCardActions actions;
    actions.onCircleAction = planItemAction(this, plan, item.id, &PlanAchievedSection::runCircleAction);
    actions.onReopenIssue = planItemAction(this, plan, item.id, &PlanAchievedSection::reopenIssue);
    setPlanCardNavigation(actions, this, plan, item.id, PlanSection::achieved);
    return actions;
}

void PlanAchievedSection::runCircleAction(const PlanItem& item) {
    startTask(m_inputs.planViewModel, "complete a plan item",
              m_inputs.planViewModel->performCircleAction(item, m_inputs.viewModel->gitHubService()));
}

void PlanAchievedSection::reopenIssue(const PlanItem& item) {
    startTask(m_inputs.planViewModel, "reopen an issue",
              m_inputs.planViewModel->reopenIssue(item, m_inputs.viewModel->gitHubService()));
}

void PlanAchievedSection::handleCircleActionRequest() {
    if (const auto item = takeCircleActionRequest(*m_inputs.planViewModel, m_items))
        runCircleAction(*item);
}

bool PlanAchievedSection::handleDrop(const QList<PlanDragItem>& payloads) {
    for (const PlanItem& item : itemsDroppedOnAchieved(*m_inputs.planViewModel, payloads))
        runCircleAction(item);
    return !payloads.isEmpty();
}

} // namespace quorvel
