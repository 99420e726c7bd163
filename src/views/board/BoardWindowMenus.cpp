#include "views/board/BoardWindow.h"

#include "app/MenuBarViewModel.h"
#include "git/GitStatusWatcher.h"
#include "views/common/QuitRequest.h"
#include "views/common/Toast.h"
#include "views/git/GitActionsState.h"
#include "views/git/GitSheetPresenter.h"
#include "views/git/GitToolbar.h"
#include "views/git/GitToolbarLogic.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenuBar>

namespace quorvel {

// ---- main menu ----

FocusedValues BoardWindow::focusedValues() {
    FocusedValues values;
    QPointer<BoardWindow> self(this);
    values.boardMode = BoardModeBinding{[self] { return self ? self->m_boardMode : BoardMode::sessions; },
                                        [self](BoardMode mode) {
                                            if (self)
                                                self->setBoardMode(mode);
                                        }};
    values.planViewModel = m_planTarget;
    // Toasts of the menu's commands show in this window, through its own git actions state.
    values.toasts = m_gitActionsState;
    values.createIssueAction = m_createIssueAction;
    values.newSessionAction = m_newSessionAction;
    return values;
}

void BoardWindow::setPlanCommandTarget(PlanCommandTarget* plan) {
    m_planTarget = plan;
    updateCommandStates();
}

void BoardWindow::buildMenus(const std::function<void(const QString&)>& openWindow) {
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
    QMenu* plan = menuBar()->addMenu(QStringLiteral("Plan"));
    // Which commands can act depends on the active window. A sheet that closes may leave no window
    // active (without a window manager nothing hands the focus back) and this window gets no
    // event then, so a menu reads the state again as it opens.
    for (QMenu* menu : {file, view, plan})
        connect(menu, &QMenu::aboutToShow, this, &BoardWindow::updateCommandStates);
    for (const MenuItemSpec& item : boardMenuItems()) {
        QMenu* menu = item.menuTitle == QLatin1String("File")   ? file
                      : item.menuTitle == QLatin1String("View") ? view
                                                                : plan;
        if (item.separatorBefore)
            menu->addSeparator();
        QAction* action = menu->addAction(item.title);
        action->setShortcut(item.shortcut);
        const MenuCommand command = item.command;
        connect(action, &QAction::triggered, this, [this, command] {
            performCommand(command, focusedValues(), MenuEnvironment::desktop());
            updateCommandStates();
        });
        m_commandActions.append({command, action});
    }
    // The pane keys work from anywhere in the window, the terminal included (it lets them pass).
    view->addSeparator();
    QAction* nextPane = view->addAction(QStringLiteral("Next Pane"));
    nextPane->setShortcut(QKeySequence(Qt::Key_F6));
    connect(nextPane, &QAction::triggered, this, &BoardWindow::focusNextPane);
    QAction* previousPane = view->addAction(QStringLiteral("Previous Pane"));
    previousPane->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
    connect(previousPane, &QAction::triggered, this, &BoardWindow::focusPreviousPane);

    file->addSeparator();
    QAction* settings = file->addAction(QStringLiteral("Settings…"));
    settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    connect(settings, &QAction::triggered, this, [openWindow] { openWindow(QStringLiteral("settings")); });
    QAction* quit = file->addAction(QStringLiteral("Quit Quorvel"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(quit, &QAction::triggered, this,
            [this] { requestQuit(m_coordinator->embeddedTerminalManager()); });
}

void BoardWindow::updateCommandStates() {
    const bool focused = isActiveWindow() || !QApplication::activeWindow();
    const FocusedValues values = focused ? focusedValues() : FocusedValues{};
    for (const auto& [command, action] : m_commandActions)
        action->setEnabled(isCommandEnabled(command, values));
}

bool BoardWindow::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        updateCommandStates();
    return handled;
}

// ---- the git area ----

void BoardWindow::installGitArea() {
    m_gitToolbar = new GitToolbar(m_coordinator, m_gitActionsState, gitToolbarSlot());
    gitToolbarSlot()->layout()->addWidget(m_gitToolbar);
    QPointer<MenuBarViewModel> coordinator(m_coordinator);
    GitActionsState* state = m_gitActionsState;
    setGitSheetFactory([coordinator, state](GitSheetKind kind, QWidget* parent, const QString& directory) {
        switch (kind) {
        case GitSheetKind::commitAndPush:
            return gitsheets::commitAndPush(parent, coordinator, state, directory);
        case GitSheetKind::mergeDefaultBranch:
            return gitsheets::mergeDefaultBranch(parent, coordinator, state, directory);
        case GitSheetKind::createPullRequest:
            break;
        }
        return gitsheets::createPullRequest(parent, coordinator, state);
    });
    auto* overlay = new ToastOverlay(this);
    setToastOverlay(overlay);
    connect(state, &GitActionsState::currentToastChanged, overlay,
            [overlay, state] { overlay->setToast(state->currentToast()); });
}

void BoardWindow::updateGitToolbar(const BoardSelection& current, const QList<GitHubPR>& openPRs) {
    if (!m_gitToolbar)
        return;
    GitToolbar::Inputs inputs;
    inputs.project = current.activeProject();
    inputs.session = current.selectedSession();
    inputs.aheadBehind = m_gitStatus->aheadBehind();
    inputs.diffSummary = m_gitStatus->diffSummary();
    if (inputs.project) {
        inputs.workspaceLabel = current.branchPickerWorkspaceLabel();
        inputs.currentBranch = current.selectedSessionBranch();
        inputs.workingCopyPath =
            current.sessionWorkingDirectory(inputs.project->path, inputs.project->workspaces);
        const auto link = current.projectLinks.find(inputs.project->path);
        inputs.hasExistingPullRequest = gittoolbar::hasExistingPullRequest(
            link == current.projectLinks.end() ? std::nullopt : std::optional<ProjectLink>(*link), openPRs);
    }
    m_gitToolbar->apply(inputs);
}

} // namespace quorvel
