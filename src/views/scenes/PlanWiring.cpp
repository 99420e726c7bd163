#include "views/scenes/PlanWiring.h"

#include "app/MenuBarViewModel.h"
#include "github/GitHubService.h"
#include "sessions/SessionMonitor.h"
#include "views/board/BoardWindow.h"
#include "views/board/sidebar/SidebarView.h"
#include "views/calendar/CalendarPaneView.h"
#include "views/git/GitActionsState.h"
#include "views/plan/PlanView.h"
#include "views/plan/PlanViewModel.h"

#include <QApplication>
#include <QPointer>

namespace quorvel {

PlanViewModel* boardPlan(BoardWindow* board) {
    return board ? board->findChild<PlanViewModel*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

PlanViewModel* attachPlanArea(BoardWindow* board) {
    if (PlanViewModel* existing = boardPlan(board))
        return existing;
    MenuBarViewModel* coordinator = board->coordinator();
    auto* plan = new PlanViewModel(coordinator->preferences(), board);
    QPointer<BoardWindow> window(board);

    PlanScreenInputs inputs;
    inputs.viewModel = coordinator;
    inputs.planViewModel = plan;
    inputs.boardViewModel = board->boardViewModel();
    inputs.toasts = board->gitActionsState();
    // Owned by the coordinator, which outlives every window and its cards.
    inputs.services = PlanViewServices::fromCoordinator(coordinator, board->gitActionsState(), coordinator);
    inputs.setBoardMode = [window](BoardMode mode) {
        if (window)
            window->setBoardMode(mode);
    };
    // Made inside the plan page, so it shows whenever the page does.
    auto* view = new PlanView(inputs, board->planPage());
    view->setCalendarPane(new CalendarPaneView(coordinator->calendarService(), coordinator->preferences()));
    view->setShowCalendarPane(board->showCalendarPane());
    QObject::connect(board, &BoardWindow::showCalendarPaneChanged, view,
                     [view, board] { view->setShowCalendarPane(board->showCalendarPane()); });
    board->setPlanView(view);

    // The plan's commands reach the main menu while the plan is on screen and has the keys: a
    // Backspace in the sidebar's list is the list's, never "Remove from Focus".
    QPointer<PlanViewModel> model(plan);
    auto publish = [window, model, view] {
        // A window being closed hides its plan too: it takes no new values then.
        if (!window || !model || !window->isVisible())
            return;
        PlanViewModel* plan = model;
        const QWidget* focus = window->focusWidget();
        const bool active = view->isVisible() && focus && (focus == view || view->isAncestorOf(focus));
        window->setPlanCommandTarget(active ? plan : nullptr);
    };
    QObject::connect(view, &PlanView::shownChanged, view, publish);
    QObject::connect(qApp, &QApplication::focusChanged, view, publish);
    QObject::connect(plan, &PlanViewModel::selectionChanged, board, publish);
    QObject::connect(plan, &PlanViewModel::plansChanged, board, publish);

    plan->setFilterQuery(board->planFilterQuery());
    QObject::connect(board, &BoardWindow::planFilterQueryChanged, plan,
                     [plan, board] { plan->setFilterQuery(board->planFilterQuery()); });

    auto badge = [window, plan] {
        if (window && window->sidebarView())
            window->sidebarView()->setPlanBadgeCount(static_cast<int>(plan->todayItems().size()));
    };
    QObject::connect(plan, &PlanViewModel::plansChanged, board, badge);
    badge();

    BoardPlanCallbacks callbacks;
    callbacks.linkSessionsToItems =
        [plan](const QList<Project>& projects, const std::function<QString(const AgentSession&)>& title,
               const std::function<std::optional<QString>(const QString&)>& repo) {
            plan->linkSessionsToItems(projects, title, repo);
        };
    callbacks.syncWithClosedIssues = [plan](const QHash<QString, QList<GitHubIssue>>& closed) {
        plan->syncWithClosedIssues(closed);
    };
    callbacks.checkForNewDay = [plan](const QSet<QString>& keys) { plan->checkForNewDay(keys); };
    callbacks.addIssue = [plan](const GitHubIssue& issue, const QString& repo) {
        plan->addIssue(issue, repo);
    };
    board->setPlanCallbacks(callbacks);
    // Session titles also come from the issue titles and project links the coordinator keeps.
    QObject::connect(coordinator, &MenuBarViewModel::issueTitleBySessionIDChanged, plan,
                     &PlanViewModel::forgetSessionTitles);
    QObject::connect(coordinator->linker(), &RepositoryLinker::projectLinksChanged, plan,
                     &PlanViewModel::forgetSessionTitles);
    // A plan edit, a carry-over or a new day may name issues the sessions already mention.
    QObject::connect(plan, &PlanViewModel::plansChanged, board, [window] {
        if (window)
            window->linkPlanToSessions();
    });
    // An issue reopened elsewhere goes back to today's focus once GitHub's lists show it open.
    GitHubService* gitHub = coordinator->gitHubService();
    auto reopened = [plan, gitHub] { plan->syncWithOpenIssues(gitHub->issues(), gitHub->closedIssues()); };
    QObject::connect(gitHub, &GitHubService::issuesChanged, plan, reopened);
    QObject::connect(gitHub, &GitHubService::closedIssuesChanged, plan, reopened);
    // The passes the board ran before the plan was there.
    board->runPlanPasses();

    return plan;
}

} // namespace quorvel
