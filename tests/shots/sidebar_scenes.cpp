// Scenes of the board's sidebar: several rows chosen with a pinned session, the dismissed view,
// the dots style with both agents, the rename sheet; and the start-work sheet.
#include "ShotRegistry.h"

#include "app/MenuBarViewModel.h"
#include "app/QuorvelBoardViewModel.h"
#include "model/SessionKey.h"
#include "sessions/SessionMonitor.h"
#include "support/ViewFixture.h"
#include "views/board/BoardWindow.h"
#include "views/board/sidebar/RenameSessionSheet.h"
#include "views/board/sidebar/SidebarView.h"
#include "views/common/EmptyState.h"
#include "views/common/StartWorkSheet.h"

#include <QMainWindow>
#include <QTest>

namespace quorvel::shots {

namespace sidebar_scenes {

QList<AgentSession> listedSessions(MenuBarViewModel& coordinator) {
    QList<AgentSession> sessions;
    for (const Project& project : coordinator.filteredProjects())
        sessions.append(project.sessions);
    return sessions;
}

// Waits for the monitor to apply the refresh a change of its lists started.
void waitForRefresh(SessionMonitor* monitor) {
    bool applied = false;
    const QMetaObject::Connection connection =
        QObject::connect(monitor, &SessionMonitor::refreshApplied, [&applied] { applied = true; });
    (void)QTest::qWaitFor([&applied] { return applied; }, 5000);
    QObject::disconnect(connection);
}

// A board showing its sessions, ages read at the fixture's moment, every session of the last
// weeks listed. What the scene changes in the shared coordinator comes back when it goes.
BoardWindow* sidebarBoard(ShotContext& context) {
    MenuBarViewModel& coordinator = context.coordinator;
    coordinator.settings()->setProviderFilter(Provider::claude);
    coordinator.sessionMonitor()->setRecencyFilter(SessionRecency::lastMonth);
    waitForRefresh(coordinator.sessionMonitor());
    auto* window = new BoardWindow(&coordinator, [](const QString&) {});
    window->setBoardMode(BoardMode::sessions);
    const QDateTime now = context.fixture.now();
    window->boardViewModel()->setClock([now] { return now; });
    window->sidebarView()->setClock([now] { return now; });
    // Queued: while the window is being destroyed its sidebar must not rebuild its filter chips.
    QObject::connect(
        window, &QObject::destroyed, &coordinator,
        [monitor = coordinator.sessionMonitor()] { monitor->setRecencyFilter(SessionRecency::lastDay); },
        Qt::QueuedConnection);
    return window;
}

const SceneRegistration selection("board-sidebar-selection", [](ShotContext& context) {
    MenuBarViewModel& coordinator = context.coordinator;
    QList<AgentSession> sessions = listedSessions(coordinator);
    const QString pinned = sessionKey(sessions.at(1));
    coordinator.sessionMonitor()->pinSession(pinned);
    waitForRefresh(coordinator.sessionMonitor());
    BoardWindow* window = sidebarBoard(context);
    sessions = listedSessions(coordinator);
    window->boardViewModel()->setSelectedSessionIDs({sessionKey(sessions.at(0)), sessionKey(sessions.at(2))});
    QObject::connect(window, &QObject::destroyed, &coordinator,
                     [monitor = coordinator.sessionMonitor(), pinned] { monitor->unpinSession(pinned); });
    return Shot{window, nullptr, {1200, 760}, 1200};
});

const SceneRegistration dismissed("board-sidebar-dismissed", [](ShotContext& context) {
    MenuBarViewModel& coordinator = context.coordinator;
    const QList<AgentSession> sessions = listedSessions(coordinator);
    QSet<QString> keys;
    for (int i = 0; i < sessions.size() && i < 4; ++i)
        keys.insert(sessionKey(sessions.at(i)));
    coordinator.sessionMonitor()->dismissSessions(keys);
    waitForRefresh(coordinator.sessionMonitor());
    BoardWindow* window = sidebarBoard(context);
    SidebarView* sidebar = window->sidebarView();
    SidebarFilterValues filters = sidebar->filterValues();
    filters.showDismissed = true;
    sidebar->setFilterValues(filters);
    sidebar->flushUpdates();
    window->boardViewModel()->setSelectedSessionIDs({*keys.begin()});
    QObject::connect(window, &QObject::destroyed, &coordinator,
                     [monitor = coordinator.sessionMonitor(), keys] { monitor->undismissSessions(keys); });
    return Shot{window, nullptr, {1200, 760}, 600};
});

const SceneRegistration dots("board-sidebar-dots-both-agents", [](ShotContext& context) {
    MenuBarViewModel& coordinator = context.coordinator;
    const ProviderMode mode = coordinator.settings()->providerMode();
    coordinator.settings()->setProviderMode(ProviderMode::both);
    coordinator.settings()->setSessionIndicatorStyle(SessionIndicatorStyle::dots);
    BoardWindow* window = sidebarBoard(context);
    const QList<AgentSession> sessions = listedSessions(coordinator);
    window->boardViewModel()->selectSession(sessions.value(0), true);
    QObject::connect(window, &QObject::destroyed, &coordinator, [&coordinator, mode] {
        coordinator.settings()->setSessionIndicatorStyle(SessionIndicatorStyle::rails);
        coordinator.settings()->setProviderMode(mode);
        coordinator.settings()->setProviderFilter(Provider::claude);
    });
    return Shot{window, nullptr, {1200, 760}, 1200};
});

const SceneRegistration rename("board-sidebar-rename", [](ShotContext& context) {
    BoardWindow* window = sidebarBoard(context);
    const QList<AgentSession> sessions = listedSessions(context.coordinator);
    window->sidebarView()->performMenuAction(SidebarMenuAction::rename, sessions.value(0));
    return Shot{window, window->findChild<RenameSessionSheet*>(), {1200, 760}, 600};
});

const SceneRegistration startWork("common-start-work-sheet", [](ShotContext& context) {
    auto* window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("Quorvel"));
    window->setCentralWidget(new EmptyState(QStringLiteral("list.bullet.clipboard"),
                                            QStringLiteral("Today's Plan"),
                                            QStringLiteral("Issues you add to today's plan show up here.")));
    GitHubIssue issue;
    issue.number = 1234;
    issue.title = QStringLiteral("Checkout button does nothing in Firefox");
    auto* sheet = new StartWorkSheet(
        issue, *context.coordinator.preferences(), [](StartWorkChoice) {}, window);
    sheet->present();
    return Shot{window, sheet, {760, 520}};
});

} // namespace sidebar_scenes

} // namespace quorvel::shots
