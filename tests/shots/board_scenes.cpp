// Scenes of the board window: its faces (a session's terminal, a launch, the plan, the first run
// without projects) and its sheets and alerts, over the fixture's started coordinator.
#include "ShotRegistry.h"

#include "app/MenuBarViewModel.h"
#include "app/QuorvelBoardViewModel.h"
#include "sessions/SessionMonitor.h"
#include "support/ViewFixture.h"
#include "system/HomeDirectory.h"
#include "system/Preferences.h"
#include "views/board/BoardWindow.h"
#include "views/board/NewWorktreeSheet.h"
#include "views/git/GitActionsState.h"
#include "views/scenes/IssuesWiring.h"
#include "views/scenes/PlanWiring.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

namespace quorvel::shots {

namespace board_scenes {

// The embedded terminals run this instead of the agent: it shows a short exchange and waits.
constexpr auto kPictureAgent = R"SH(#!/bin/sh
case "$1" in --session-id) what="New session" ;; *) what="Resumed session" ;; esac
printf '\033[38;5;209m╭──────────────────────────────────────────────╮\033[0m\n'
printf '\033[38;5;209m│\033[0m \033[1;38;5;209m✻\033[0m \033[1m%-42s\033[0m \033[38;5;209m│\033[0m\n' "$what"
printf '\033[38;5;209m╰──────────────────────────────────────────────╯\033[0m\n\n'
printf '\033[2m>\033[0m Fix the login page: the submit button stays disabled after a failed attempt\n\n'
printf '⏺ I will start with the form component and its state handling.\n\n'
printf '\033[32m⏺\033[0m \033[1mRead\033[0m(src/auth/LoginForm.tsx)\n'
printf '  ⎿  Read 84 lines\n\n'
printf '⏺ The error path never resets \033[36misSubmitting\033[0m. Updating the handler:\n\n'
printf '    \033[32m+  } finally {\033[0m\n'
printf '    \033[32m+    setSubmitting(false);\033[0m\n'
printf '    \033[32m+  }\033[0m\n\n'
printf '\033[32m⏺\033[0m \033[1mBash\033[0m(npm test)\n'
printf '  ⎿  \033[32m✔\033[0m 42 passed ▶ 0 skipped ✅\n\n'
printf '\033[2m? for shortcuts\033[0m\n'
exec sleep 600
)SH";

// Puts the picture agent where the app looks for the agent first in the fixture's home. The
// agent's place is looked up once per process, so this runs before any board scene shows one.
void installPictureAgent() {
    static const bool installed = [] {
        const QString bin = homeDirectory() + QStringLiteral("/.local/bin");
        QDir().mkpath(bin);
        for (const char* name : {"claude", "codex"}) {
            QFile file(bin + QLatin1Char('/') + QLatin1String(name));
            if (file.open(QIODevice::WriteOnly)) {
                file.write(kPictureAgent);
                file.close();
                file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            }
        }
        return true;
    }();
    Q_UNUSED(installed);
}

std::optional<AgentSession> firstSession(MenuBarViewModel& coordinator) {
    for (const Project& project : coordinator.filteredProjects())
        if (!project.sessions.isEmpty())
            return project.sessions.constFirst();
    return std::nullopt;
}

BoardWindow* board(ShotContext& context, BoardMode mode) {
    installPictureAgent();
    context.coordinator.settings()->setProviderFilter(Provider::claude);
    auto* window = new BoardWindow(&context.coordinator, [](const QString&) {});
    // Wired as the application wires its board: the plan screen and the issue pane in their slots.
    attachPlanArea(window);
    attachIssuesArea(window);
    window->setBoardMode(mode);
    window->boardViewModel()->setClock([now = context.fixture.now()] { return now; });
    return window;
}

BoardWindow* boardOnSession(ShotContext& context) {
    BoardWindow* window = board(context, BoardMode::sessions);
    window->boardViewModel()->selectSession(firstSession(context.coordinator), true);
    return window;
}

const SceneRegistration boardSessions("board-sessions", [](ShotContext& context) {
    return Shot{boardOnSession(context), nullptr, {1400, 900}, 1200};
});

const SceneRegistration launch("board-launch", [](ShotContext& context) {
    BoardWindow* window = board(context, BoardMode::sessions);
    const auto session = firstSession(context.coordinator);
    window->boardViewModel()->startNewSessionInFolder(session ? session->projectPath : homeDirectory(),
                                                      Provider::claude);
    return Shot{window, nullptr, {1400, 900}, 1200};
});

const SceneRegistration nothingChosen("board-select-a-session", [](ShotContext& context) {
    return Shot{board(context, BoardMode::sessions), nullptr, {1200, 760}};
});

const SceneRegistration plan("board-plan", [](ShotContext& context) {
    BoardWindow* window = board(context, BoardMode::plan);
    Shot shot{window, nullptr, {1400, 900}};
    // The next board scenes open in the sessions detail again.
    QObject::connect(window, &QObject::destroyed, &context.coordinator, [coordinator = &context.coordinator] {
        coordinator->preferences()->setValue(QStringLiteral("boardMode"), QStringLiteral("sessions"));
    });
    return shot;
});

const SceneRegistration planWithoutCalendar("board-plan-calendar-hidden", [](ShotContext& context) {
    // The toolbar's Calendar button then offers to show the pane.
    Preferences* preferences = context.coordinator.preferences();
    preferences->setValue(QLatin1String(kShowCalendarPaneKey), false);
    BoardWindow* window = board(context, BoardMode::plan);
    QObject::connect(window, &QObject::destroyed, &context.coordinator, [preferences] {
        preferences->setValue(QLatin1String(kShowCalendarPaneKey), true);
        preferences->setValue(QStringLiteral("boardMode"), QStringLiteral("sessions"));
    });
    return Shot{window, nullptr, {1100, 700}};
});

const SceneRegistration noProjects("board-no-projects", [](ShotContext&) {
    // The first run: a coordinator whose monitor has found nothing yet.
    installPictureAgent();
    auto* coordinator = new MenuBarViewModel;
    // Its settings start a refresh over the fixture's home: once it is in, the picture shows the
    // monitor's answer for a home without agent sessions.
    SessionMonitor* monitor = coordinator->sessionMonitor();
    for (bool refreshed = true; refreshed;) {
        QEventLoop wait;
        refreshed = false;
        QObject::connect(monitor, &SessionMonitor::refreshApplied, &wait, [&] {
            refreshed = true;
            wait.quit();
        });
        QTimer::singleShot(1500, &wait, &QEventLoop::quit);
        wait.exec();
    }
    monitor->applyRefreshOutput(RefreshOutput{});
    auto* window = new BoardWindow(coordinator, [](const QString&) {});
    window->setBoardMode(BoardMode::sessions);
    coordinator->setParent(window);
    return Shot{window, nullptr, {1200, 760}};
});

const SceneRegistration newWorktree("board-new-worktree", [](ShotContext& context) {
    BoardWindow* window = boardOnSession(context);
    QuorvelBoardViewModel* vm = window->boardViewModel();
    context.coordinator.settings()->setShowExperimentalWorktrees(true);
    vm->setNewWorktreeProjectPath(firstSession(context.coordinator)->projectPath);
    vm->setNewWorktreeName(QStringLiteral("feature-auth"));
    vm->setShowNewWorktreeSheet(true);
    QObject::connect(window, &QObject::destroyed, &context.coordinator, [coordinator = &context.coordinator] {
        QMetaObject::invokeMethod(
            coordinator, [coordinator] { coordinator->settings()->setShowExperimentalWorktrees(false); },
            Qt::QueuedConnection);
    });
    return Shot{window, window->newWorktreeSheet(), {1400, 900}, 1200};
});

const SceneRegistration boardReminder("board-reminder", [](ShotContext& context) {
    BoardWindow* window = boardOnSession(context);
    const auto session = firstSession(context.coordinator);
    ReminderTarget::Session target;
    target.id = session->id;
    target.title = context.coordinator.sessionDisplayTitle(*session);
    target.projectName = QDir(session->projectPath).dirName().toUpper();
    target.branch = QStringLiteral("main");
    target.projectPath = session->projectPath;
    // Asked for from the popover, as "Remind Me at…" does.
    context.coordinator.setPendingReminderTarget(ReminderTarget{target});
    return Shot{window, window->reminderSheet(), {1400, 900}, 1200};
});

const SceneRegistration runFailed("board-run-failed", [](ShotContext& context) {
    BoardWindow* window = boardOnSession(context);
    context.coordinator.launcher()->setRunError(
        QStringLiteral("No terminal emulator was found. Set $TERMINAL or install x-terminal-emulator."));
    QObject::connect(window, &QObject::destroyed, &context.coordinator, [coordinator = &context.coordinator] {
        QMetaObject::invokeMethod(
            coordinator, [coordinator] { coordinator->launcher()->setRunError(std::nullopt); },
            Qt::QueuedConnection);
    });
    return Shot{window, window->runFailedAlert(), {1400, 900}, 1200};
});

const SceneRegistration gitError("board-git-error", [](ShotContext& context) {
    BoardWindow* window = boardOnSession(context);
    window->gitActionsState()->presentError(
        QStringLiteral("! [rejected]        main -> main (fetch first)\nerror: failed to push some refs"));
    return Shot{window, window->errorAlert(), {1400, 900}, 1200};
});

const SceneRegistration mergeConflict("board-merge-conflict", [](ShotContext& context) {
    BoardWindow* window = boardOnSession(context);
    window->gitActionsState()->setShowMergeConflictAlert(true);
    return Shot{window, window->mergeConflictAlert(), {1400, 900}, 1200};
});

} // namespace board_scenes

} // namespace quorvel::shots
