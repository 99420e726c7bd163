// Scenes of the plan screen: an empty day, a planned day with the calendar pane, and its two
// alerts ("Action Failed", "Could Not Start").
#include "ShotRegistry.h"

#include "app/IssueWorkLinkStore.h"
#include "app/MenuBarViewModel.h"
#include "app/QuorvelBoardViewModel.h"
#include "github/GitHubService.h"
#include "sessions/SessionMonitor.h"
#include "support/ViewFixture.h"
#include "system/Preferences.h"
#include "views/calendar/CalendarPaneView.h"
#include "views/plan/PlanActiveSection.h"
#include "views/plan/PlanView.h"
#include "views/plan/PlanViewModel.h"

#include <QDir>
#include <QVBoxLayout>

namespace quorvel::shots {

namespace plan_scenes {

struct PlanWindow {
    QWidget* window = nullptr;
    PlanViewModel* plan = nullptr;
    PlanView* view = nullptr;
};

// A window holding the plan screen over a plan of its own (the coordinator's stored plans stay
// as they are), with the calendar pane when asked.
PlanWindow planWindow(ShotContext& context, bool calendar) {
    PlanWindow result;
    result.window = new QWidget;
    result.window->setWindowTitle(QStringLiteral("Quorvel"));
    const QString folder = QDir::temp().filePath(QStringLiteral("plan-scenes"));
    QDir(folder).removeRecursively();
    auto* preferences = new Preferences(folder + QStringLiteral("/Quorvel.json"), result.window);
    PlanViewModel::Options options;
    options.now = [now = context.fixture.now()] { return now.toLocalTime(); };
    options.watchDayChanges = false;
    result.plan = new PlanViewModel(preferences, options, result.window);
    auto* links = new IssueWorkLinkStore(preferences, result.window);
    auto* board = new QuorvelBoardViewModel(links, result.window);
    PlanScreenInputs inputs;
    inputs.viewModel = &context.coordinator;
    inputs.planViewModel = result.plan;
    inputs.boardViewModel = board;
    inputs.services = PlanViewServices::fromCoordinator(&context.coordinator, nullptr, result.plan);
    result.view = new PlanView(inputs, result.window);
    if (calendar)
        result.view->setCalendarPane(
            new CalendarPaneView(context.coordinator.calendarService(), context.coordinator.preferences()));
    result.view->setShowCalendarPane(calendar);
    auto* layout = new QVBoxLayout(result.window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(result.view);
    return result;
}

// Plans a day: two focused items, one in progress linked to a live session, two achieved.
void planADay(ShotContext& context, PlanViewModel* plan) {
    const auto& issues = context.coordinator.gitHubService()->issues();
    QList<std::pair<QString, GitHubIssue>> picked;
    for (auto it = issues.constBegin(); it != issues.constEnd(); ++it)
        for (const GitHubIssue& issue : it.value())
            if (!issue.pullRequest && picked.size() < 5)
                picked.append({it.key(), issue});
    for (const auto& [repo, issue] : picked)
        plan->addIssue(issue, repo);
    const QList<PlanItem> items = plan->todayItems();
    QString sessionID = QStringLiteral("none");
    for (const Project& project : context.coordinator.sessionMonitor()->projects())
        if (!project.sessions.isEmpty())
            sessionID = project.sessions.first().id;
    if (items.size() >= 5) {
        plan->markInProgress(items.at(2).id, sessionID);
        plan->markAchieved(items.at(3).id);
        plan->markAchieved(items.at(4).id);
    }
    plan->setNewlyAddedItemID(std::nullopt);
    plan->selectItem(items.value(0).id, PlanSection::active);
}

const SceneRegistration empty("plan-empty", [](ShotContext& context) {
    PlanWindow w = planWindow(context, false);
    return Shot{w.window, nullptr, {900, 760}};
});

const SceneRegistration full("plan-full", [](ShotContext& context) {
    PlanWindow w = planWindow(context, true);
    planADay(context, w.plan);
    return Shot{w.window, nullptr, {1200, 900}, 300};
});

const SceneRegistration actionFailed("plan-action-failed", [](ShotContext& context) {
    PlanWindow w = planWindow(context, false);
    planADay(context, w.plan);
    // A close that failed while the plan was not on screen is reported when it shows.
    w.plan->setCircleErrorMessage(QStringLiteral("GitHub API returned status 500"));
    w.window->resize(900, 760);
    w.window->show();
    return Shot{w.window, w.view->activeSection()->openAlert(), {900, 760}};
});

const SceneRegistration couldNotStart("plan-could-not-start", [](ShotContext& context) {
    PlanWindow w = planWindow(context, false);
    planADay(context, w.plan);
    PlanItem missing = w.plan->todayItems().first();
    missing.issueNumber = 9999;
    w.view->activeSection()->startWork(missing);
    return Shot{w.window, w.view->activeSection()->openAlert(), {900, 760}};
});

} // namespace plan_scenes

} // namespace quorvel::shots
