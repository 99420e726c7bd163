// Scenes of plan item cards: one of each status, and an open card whose last save failed (the
// sync warning beside its labels).
#include "ShotRegistry.h"

#include "app/MenuBarViewModel.h"
#include "github/GitHubService.h"
#include "support/ViewFixture.h"
#include "views/plan/PlanViewModel.h"
#include "views/plan/cards/InlineIssueEditor.h"
#include "views/plan/cards/IssueEditSession.h"
#include "views/plan/cards/PlanItemCard.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quorvel::shots {

namespace plan_card_scenes {

// A window of cards over a plan of its own (kept in memory, not in the fixture's preferences).
struct CardsWindow {
    QWidget* window = nullptr;
    PlanViewModel* plan = nullptr;
    QVBoxLayout* layout = nullptr;
};

CardsWindow cardsWindow(ShotContext& context, int count) {
    CardsWindow w;
    w.window = new QWidget;
    w.window->setWindowTitle(QStringLiteral("Quorvel"));
    PlanViewModel::Options options;
    options.watchDayChanges = false;
    w.plan = new PlanViewModel(nullptr, options, w.window);
    QList<QPair<GitHubIssue, QString>> issues;
    const auto& cache = context.coordinator.gitHubService()->issues();
    QStringList repos = cache.keys();
    repos.sort();
    for (const QString& repo : std::as_const(repos))
        for (const GitHubIssue& issue : cache.value(repo))
            if (!issue.pullRequest && issues.size() < count)
                issues.append({issue, repo});
    // The issues with labels and a milestone first: they show the most.
    std::stable_sort(issues.begin(), issues.end(), [](const auto& a, const auto& b) {
        return (a.first.milestone.has_value() + !a.first.labels.isEmpty()) >
               (b.first.milestone.has_value() + !b.first.labels.isEmpty());
    });
    for (const auto& [issue, repo] : std::as_const(issues))
        w.plan->addIssue(issue, repo);
    w.layout = new QVBoxLayout(w.window);
    w.layout->setContentsMargins(16, 16, 16, 16);
    w.layout->setSpacing(6);
    return w;
}

PlanItemCard* addCard(CardsWindow& w, ShotContext& context, const PlanItem& item, const PlanCardState& state,
                      const PlanCardActions& actions) {
    auto* card = new PlanItemCard(PlanViewServices::fromCoordinator(&context.coordinator, nullptr, w.window),
                                  w.plan, w.window);
    card->setItem(item);
    card->setState(state);
    card->setActions(actions);
    w.layout->addWidget(card);
    return card;
}

const SceneRegistration statuses("plan-cards", [](ShotContext& context) {
    CardsWindow w = cardsWindow(context, 3);
    QList<PlanItem> items = w.plan->todayItems();
    if (items.size() < 3)
        return Shot{w.window, nullptr, {720, 260}};
    items[1].status = PlanItemStatus::inProgress;
    items[2].status = PlanItemStatus::achieved;
    items[2].linkedSessionIDs = {QStringLiteral("done-1"), QStringLiteral("done-2")};
    const auto some = [] {};
    PlanCardActions focused;
    focused.onStart = some;
    focused.onCircleAction = some;
    PlanCardActions inProgress;
    inProgress.onCircleAction = some;
    PlanCardActions achieved;
    achieved.onCircleAction = some;
    achieved.onReopenIssue = some;
    addCard(w, context, items[0], {false, true, false, false}, focused);
    addCard(w, context, items[1], {}, inProgress);
    addCard(w, context, items[2], {}, achieved);
    w.layout->addStretch(1);
    return Shot{w.window, nullptr, {720, 260}};
});

const SceneRegistration expandedWarning("plan-card-expanded-sync-warning", [](ShotContext& context) {
    CardsWindow w = cardsWindow(context, 2);
    const QList<PlanItem> items = w.plan->todayItems();
    if (items.isEmpty())
        return Shot{w.window, nullptr, {720, 360}};
    PlanCardActions actions;
    actions.onCircleAction = [] {};
    PlanItemCard* card = addCard(w, context, items[0], {false, true, false, true}, actions);
    if (items.size() > 1)
        addCard(w, context, items[1], {}, actions);
    w.layout->addStretch(1);
    // The next save fails: the milestone pick is sent at once and refused.
    const QByteArray path =
        "/repos/" + items[0].repoFullName.toUtf8() + "/issues/" + QByteArray::number(items[0].issueNumber);
    context.fixture.server().overrideReply("PATCH", path, test::CannedReply::empty(500), 1);
    if (IssueEditSession* session = card->editor()->session()) {
        if (session->milestoneNumber())
            session->chooseMilestone(std::nullopt);
        else if (!session->labelNames().isEmpty())
            session->clearLabels();
        else
            session->toggleLabel(QStringLiteral("bug"));
    }
    return Shot{w.window, nullptr, {720, 360}, 600};
});

} // namespace plan_card_scenes
} // namespace quorvel::shots
