#include "views/board/BoardWindow.h"

#include "app/ApplicationQuit.h"
#include "app/DirectoryChooser.h"
#include "app/MenuBarViewModel.h"
#include "github/GitHubError.h"
#include "github/GitHubService.h"
#include "model/SessionKey.h"
#include "sessions/NotificationService.h"
#include "sessions/SessionMonitor.h"
#include "system/AnalyticsClient.h"
#include "system/Preferences.h"
#include "terminal/EmbeddedTerminalManager.h"
#include "views/board/BoardHandlers.h"
#include "views/board/BoardToolbar.h"
#include "views/board/GitStatusWatcher.h"
#include "views/board/NewWorktreeSheet.h"
#include "views/board/SessionPane.h"
#include "views/board/WorkingCopyBranch.h"
#include "views/board/sidebar/SidebarNewWork.h"
#include "views/board/sidebar/SidebarView.h"
#include "views/common/Alert.h"
#include "views/common/Palette.h"
#include "views/common/ReminderSheet.h"
#include "views/common/Symbols.h"
#include "views/common/Toast.h"
#include "views/git/GitActionsState.h"
#include "views/git/GitSheetPresenter.h"
#include "views/git/GitToolbar.h"
#include "views/git/GitToolbarLogic.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr auto kDirectoryMessage = "Choose a directory to start a new Claude Code session in.";
constexpr auto kRunFailedSuffix = "\n\nIf this keeps happening, please reach out to the developer.";
constexpr double kSuccessToastSeconds = 2.5;

// Puts `content` in `layout` in place of `old`, which leaves the layout at once: until its
// deletion it would share the space.
void replaceInLayout(QBoxLayout* layout, QWidget* old, QWidget* content, int stretch = 0) {
    if (old == content)
        return;
    layout->addWidget(content, stretch);
    if (old) {
        layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}

// A column that asks the splitter or layout for its ideal width.
class Column : public QWidget {
public:
    Column(int minimum, int ideal, int maximum, QWidget* parent)
        : QWidget(parent)
        , m_ideal(ideal) {
        setMinimumWidth(minimum);
        setMaximumWidth(maximum);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    QSize sizeHint() const override { return QSize(m_ideal, QWidget::sizeHint().height()); }

    // Puts `content` in place of what the column held.
    void replaceContent(QWidget* old, QWidget* content) {
        replaceInLayout(static_cast<QBoxLayout*>(layout()), old, content);
    }

private:
    int m_ideal;
};

// The one-pixel rule between the session pane and the inspector.
class VerticalDivider : public QWidget {
public:
    explicit VerticalDivider(QWidget* parent)
        : QWidget(parent) {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), palette::color(ColorName::separator, palette()));
    }
};

// A named place another area fills.
QWidget* slotWidget(const QString& name, const QString& accessibleName, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    widget->setAccessibleName(accessibleName);
    return widget;
}

bool sameProject(const std::optional<Project>& a, const std::optional<Project>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->path == b->path && *a == *b);
}

} // namespace

BoardWindow::Environment BoardWindow::Environment::desktop() {
    Environment environment;
    environment.sendSignal = [](AnalyticsSignal signal) { AnalyticsClient::shared().send(signal); };
    return environment;
}

BoardWindow::BoardWindow(MenuBarViewModel* coordinator, std::function<void(const QString&)> openWindow,
                         QWidget* parent)
    : BoardWindow(coordinator, std::move(openWindow), Environment::desktop(), parent) {}

BoardWindow::BoardWindow(MenuBarViewModel* coordinator, std::function<void(const QString&)> openWindow,
                         Environment environment, QWidget* parent)
    : QMainWindow(parent)
    , m_coordinator(coordinator)
    , m_environment(std::move(environment))
    , m_openWindow(std::move(openWindow))
    , m_boardViewModel(new QuorvelBoardViewModel(coordinator->issueWorkLinkStore(), this))
    , m_gitActionsState(new GitActionsState(this))
    , m_gitStatus(new GitStatusWatcher(this))
    , m_workingCopyBranch(new WorkingCopyBranch(coordinator, this))
    , m_boardMode(boardModeFromStored(coordinator->preferences()->value(QLatin1String(kBoardModeKey))))
    , m_showCalendarPane(coordinator->preferences()->boolean(QLatin1String(kShowCalendarPaneKey), true)) {
    setObjectName(QLatin1String(kWindowId));
    setWindowTitle(QStringLiteral("Quorvel"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 700);
    m_createIssueAction = [this] { setShowCreateIssueSheet(true); };
    m_newSessionAction = [this] { startNewSession(); };
    buildLayout();
    auto* sidebar = new SidebarView(m_coordinator, m_boardViewModel, this);
    connect(sidebar, &SidebarView::reminderRequested, this,
            [this](const ReminderTarget& target) { setReminderTarget(target); });
    setSidebar(sidebar);
    buildMenus(m_openWindow);
    installGitArea();
    connectHandlers();
    updateCommandStates();
    updateContent();
}

BoardWindow::~BoardWindow() {
    // The promotion callback reaches this window's terminals through the manager: nothing else
    // may call it once the window is gone.
    m_boardViewModel->setOnSessionIDPromoted({});
    // Changes the children make while they go (or others make meanwhile) must not reach the
    // handlers of a window that is no longer whole.
    for (QObject* sender : std::initializer_list<QObject*>{m_coordinator, m_coordinator->sessionMonitor(),
                                                           m_coordinator->gitHubService(), m_boardViewModel,
                                                           m_gitActionsState, m_gitStatus})
        sender->disconnect(this);
}

// ---- layout ----

void BoardWindow::buildLayout() {
    auto* central = new QWidget(this);
    auto* stack = new QGridLayout(central);
    stack->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(central);

    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->setObjectName(QStringLiteral("boardSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);
    stack->addWidget(m_splitter, 0, 0);

    auto* sidebarColumn = new Column(220, 260, 320, m_splitter);
    sidebarColumn->setObjectName(QStringLiteral("sidebarColumn"));
    m_sidebarColumn = sidebarColumn;
    m_sidebar = slotWidget(QStringLiteral("sidebarSlot"), QStringLiteral("Sidebar"), sidebarColumn);
    sidebarColumn->layout()->addWidget(m_sidebar);

    m_detail = new QStackedWidget(m_splitter);
    m_detail->setObjectName(QStringLiteral("boardDetail"));

    // Plan: the plan screen under its search field.
    m_planPage = new QWidget(m_detail);
    m_planPage->setObjectName(QStringLiteral("planPage"));
    auto* planLayout = new QVBoxLayout(m_planPage);
    planLayout->setContentsMargins(0, 8, 0, 0);
    planLayout->setSpacing(8);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 0, 12, 0);
    searchRow->addStretch(1);
    m_planFilter = new QLineEdit(m_planPage);
    m_planFilter->setObjectName(QStringLiteral("planFilterField"));
    m_planFilter->setPlaceholderText(QStringLiteral("Filter issues"));
    m_planFilter->setAccessibleName(QStringLiteral("Filter issues"));
    m_planFilter->setClearButtonEnabled(true);
    m_planFilter->addAction(
        symbols::tintedIcon(QStringLiteral("magnifyingglass"), palette::color(ColorName::secondary)),
        QLineEdit::LeadingPosition);
    m_planFilter->setMinimumWidth(220);
    searchRow->addWidget(m_planFilter);
    planLayout->addLayout(searchRow);
    m_planView = slotWidget(QStringLiteral("planSlot"), QStringLiteral("Plan"), m_planPage);
    planLayout->addWidget(m_planView, 1);
    m_detail->addWidget(m_planPage);

    // Sessions: the session pane, a divider and the issues inspector.
    m_sessionsPage = new QWidget(m_detail);
    m_sessionsPage->setObjectName(QStringLiteral("sessionsPage"));
    auto* sessionsLayout = new QHBoxLayout(m_sessionsPage);
    sessionsLayout->setContentsMargins(0, 0, 0, 0);
    sessionsLayout->setSpacing(0);
    m_sessionPane = new SessionPane(m_coordinator->embeddedTerminalManager(), m_sessionsPage);
    m_sessionPane->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    sessionsLayout->addWidget(m_sessionPane, 1);
    auto* divider = new VerticalDivider(m_sessionsPage);
    divider->setObjectName(QStringLiteral("inspectorDivider"));
    sessionsLayout->addWidget(divider);
    auto* inspectorColumn = new Column(220, 320, 320, m_sessionsPage);
    inspectorColumn->setObjectName(QStringLiteral("inspectorColumn"));
    inspectorColumn->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_inspectorColumn = inspectorColumn;
    m_inspector = slotWidget(QStringLiteral("inspectorSlot"), QStringLiteral("Issues"), inspectorColumn);
    inspectorColumn->layout()->addWidget(m_inspector);
    sessionsLayout->addWidget(inspectorColumn);
    m_detail->addWidget(m_sessionsPage);

    m_splitter->addWidget(sidebarColumn);
    m_splitter->addWidget(m_detail);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({260, 740});
    m_detail->setCurrentWidget(m_boardMode == BoardMode::plan ? m_planPage : m_sessionsPage);

    m_toolbar = new BoardToolbar(this);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
}

SidebarView* BoardWindow::sidebarView() const {
    return qobject_cast<SidebarView*>(m_sidebar);
}

void BoardWindow::setSidebar(QWidget* sidebar) {
    static_cast<Column*>(m_sidebarColumn)->replaceContent(m_sidebar, sidebar);
    m_sidebar = sidebar;
}

void BoardWindow::setInspector(QWidget* inspector) {
    static_cast<Column*>(m_inspectorColumn)->replaceContent(m_inspector, inspector);
    m_inspector = inspector;
}

void BoardWindow::setPlanView(QWidget* plan) {
    replaceInLayout(static_cast<QBoxLayout*>(m_planPage->layout()), m_planView, plan, 1);
    m_planView = plan;
}

void BoardWindow::setToastOverlay(QWidget* overlay) {
    if (m_toastOverlay)
        m_toastOverlay->deleteLater();
    m_toastOverlay = overlay;
    if (!overlay)
        return;
    // Laid over the whole window's content, in the same cell as the split view.
    static_cast<QGridLayout*>(centralWidget()->layout())->addWidget(overlay, 0, 0);
    overlay->raise();
}

QWidget* BoardWindow::gitToolbarSlot() const {
    return m_toolbar->gitItemsSlot();
}

QString BoardWindow::planFilterQuery() const {
    return m_planFilter->text();
}

// ---- state ----

void BoardWindow::setBoardMode(BoardMode mode) {
    if (mode == m_boardMode)
        return;
    m_boardMode = mode;
    m_coordinator->preferences()->setValue(QLatin1String(kBoardModeKey), rawValue(mode));
    if (mode == BoardMode::plan && m_plan.checkForNewDay)
        m_plan.checkForNewDay({});
    m_detail->setCurrentWidget(mode == BoardMode::plan ? m_planPage : m_sessionsPage);
    emit boardModeChanged();
    updateCommandStates();
    updateContent();
}

void BoardWindow::setShowCalendarPane(bool show) {
    m_coordinator->preferences()->setValue(QLatin1String(kShowCalendarPaneKey), show);
    if (show == m_showCalendarPane)
        return;
    m_showCalendarPane = show;
    emit showCalendarPaneChanged();
    scheduleUpdate();
}

void BoardWindow::setReminderTarget(const std::optional<ReminderTarget>& target) {
    if (target == m_reminderTarget)
        return;
    m_reminderTarget = target;
    emit reminderTargetChanged();
    presentReminderSheet();
}

void BoardWindow::setShowCreateIssueSheet(bool show) {
    if (show == m_showCreateIssueSheet)
        return;
    m_showCreateIssueSheet = show;
    emit showCreateIssueSheetChanged();
    presentCreateIssueSheet();
}

BoardSelection BoardWindow::selection() const {
    return BoardSelection::read(*m_coordinator, *m_boardViewModel);
}

// ---- keeping the panes current ----

void BoardWindow::scheduleUpdate() {
    // Changes come in bursts (a selection sets several fields): the panes follow once per turn of
    // the event loop, so no terminal is ever asked for a half-made selection.
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    QMetaObject::invokeMethod(this, &BoardWindow::updateContent, Qt::QueuedConnection);
}

void BoardWindow::updateContent() {
    m_updateScheduled = false;
    const BoardSelection current = selection();

    SessionPaneChoice::Inputs inputs;
    inputs.selection = current;
    inputs.selectedWorkspacePath = m_boardViewModel->selectedWorkspacePath();
    inputs.activeTerminalKey = m_boardViewModel->activeTerminalKey();
    inputs.pendingWorktreeLaunchName = m_boardViewModel->pendingWorktreeLaunchName();
    inputs.skipPermissions = m_coordinator->skipPermissions();
    inputs.providerFilter = m_coordinator->providerFilter();
    m_sessionPane->show(SessionPaneChoice::choose(inputs), m_boardViewModel->terminalPresentationID());

    const std::optional<Project> active = current.activeProject();
    BoardToolbar::State toolbar;
    toolbar.mode = m_boardMode;
    toolbar.hasProject = active.has_value();
    toolbar.runPresetLabel = MenuBarViewModel::runPresetLabel(m_coordinator->runToolPreset());
    toolbar.showCalendarPane = m_showCalendarPane;
    if (active) {
        toolbar.issue = current.projectLinks.value(active->path).issue;
        toolbar.pullRequests = m_coordinator->openPRs(active->path);
    }
    m_toolbar->apply(toolbar);
    updateGitToolbar(current, toolbar.pullRequests);

    std::optional<QString> watched;
    if (active)
        watched = current.sessionWorkingDirectory(active->path, active->workspaces);
    m_gitStatus->update(GitIdentity::of(current), watched);
    // The branch shown is read again from the working copy itself, not only by the periodic passes.
    if (isVisible())
        m_workingCopyBranch->follow(watched, active ? active->path : QString());

    const std::optional<Project> boardProject = current.selectedBoardProject();
    if (!sameProject(boardProject, m_selectedBoardProject)) {
        m_selectedBoardProject = boardProject;
        emit selectedBoardProjectChanged();
    }
}

void BoardWindow::connectHandlers() {
    QuorvelBoardViewModel* vm = m_boardViewModel;
    SessionMonitor* monitor = m_coordinator->sessionMonitor();
    for (auto signal :
         {&QuorvelBoardViewModel::selectedSessionIDsChanged,
          &QuorvelBoardViewModel::primarySelectedSessionKeyChanged,
          &QuorvelBoardViewModel::selectedProjectPathChanged,
          &QuorvelBoardViewModel::selectedWorkspacePathChanged, &QuorvelBoardViewModel::isNewSessionChanged,
          &QuorvelBoardViewModel::activeTerminalKeyChanged,
          &QuorvelBoardViewModel::terminalPresentationIDChanged,
          &QuorvelBoardViewModel::pendingWorktreeLaunchNameChanged,
          &QuorvelBoardViewModel::pendingSessionChanged})
        connect(vm, signal, this, &BoardWindow::scheduleUpdate);
    for (auto signal : {&MenuBarViewModel::providerFilterChanged, &MenuBarViewModel::skipPermissionsChanged,
                        &MenuBarViewModel::projectLinksChanged, &MenuBarViewModel::allPRsByRepoChanged,
                        &MenuBarViewModel::runToolPresetChanged, &MenuBarViewModel::resolvedRepoNamesChanged})
        connect(m_coordinator, signal, this, &BoardWindow::scheduleUpdate);
    connect(monitor, &SessionMonitor::projectsChanged, this, &BoardWindow::scheduleUpdate);
    connect(monitor, &SessionMonitor::pinnedSessionsChanged, this, &BoardWindow::scheduleUpdate);

    // The lifecycle handlers: each runs on a change only, reading the state as it is then.
    connect(monitor, &SessionMonitor::lastRefreshChanged, this, &BoardWindow::reactToMonitorRefresh);
    connect(monitor, &SessionMonitor::projectsChanged, this, &BoardWindow::linkPlanToSessions);
    connect(m_coordinator, &MenuBarViewModel::linkResolutionVersionChanged, this, [this] {
        runAutoLink();
        syncPlanWithClosedIssues();
    });
    connect(m_coordinator->gitHubService(), &GitHubService::issueStateVersionChanged, this,
            &BoardWindow::syncPlanWithClosedIssues);
    connect(vm, &QuorvelBoardViewModel::issueWorkLinksChanged, this, &BoardWindow::publishIssueTitles);
    connect(m_coordinator, &MenuBarViewModel::pendingResumeSessionIDChanged, this,
            &BoardWindow::handleResumeRequest);
    connect(m_coordinator, &MenuBarViewModel::pendingReminderTargetChanged, this,
            &BoardWindow::handleReminderRequest);

    // Sheets and alerts follow their flags.
    connect(vm, &QuorvelBoardViewModel::showNewWorktreeSheetChanged, this,
            &BoardWindow::presentWorktreeSheet);
    connect(m_coordinator, &MenuBarViewModel::showExperimentalWorktreesChanged, this,
            &BoardWindow::presentWorktreeSheet);
    connect(m_coordinator, &MenuBarViewModel::runErrorChanged, this, &BoardWindow::presentRunFailed);
    connect(m_gitActionsState, &GitActionsState::showErrorChanged, this, &BoardWindow::presentError);
    connect(m_gitActionsState, &GitActionsState::errorPresented, this, &BoardWindow::presentError);
    connect(m_gitStatus, &GitStatusWatcher::statusChanged, this, &BoardWindow::scheduleUpdate);
    connect(m_gitStatus, &GitStatusWatcher::folderChanged, m_workingCopyBranch, &WorkingCopyBranch::refresh);
    connect(m_gitActionsState, &GitActionsState::showMergeConflictAlertChanged, this,
            &BoardWindow::presentMergeConflict);
    connect(m_gitActionsState, &GitActionsState::showCommitSheetChanged, this,
            [this] { presentGitSheet(GitSheetKind::commitAndPush); });
    connect(m_gitActionsState, &GitActionsState::showMergeSheetChanged, this,
            [this] { presentGitSheet(GitSheetKind::mergeDefaultBranch); });
    connect(m_gitActionsState, &GitActionsState::showCreatePRSheetChanged, this,
            [this] { presentGitSheet(GitSheetKind::createPullRequest); });

    // The toolbar and the panes' own controls.
    connect(m_toolbar, &BoardToolbar::runRequested, this, [this] {
        if (const std::optional<Project> project = selection().activeProject())
            m_coordinator->runProject(project->path);
    });
    connect(m_toolbar, &BoardToolbar::openLinkRequested, m_coordinator, &MenuBarViewModel::openURLString);
    connect(m_toolbar, &BoardToolbar::addIssueRequested, this, [this] { setShowCreateIssueSheet(true); });
    connect(m_toolbar, &BoardToolbar::calendarToggleRequested, this,
            [this] { setShowCalendarPane(!m_showCalendarPane); });
    connect(m_sessionPane, &SessionPane::openDirectoryRequested, this, &BoardWindow::openDirectory);
    connect(m_planFilter, &QLineEdit::textChanged, this, &BoardWindow::planFilterQueryChanged);
}

// ---- lifecycle ----

void BoardWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    m_gitStatus->start();
    boardDidAppear();
    updateContent();
}

void BoardWindow::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    if (!event->spontaneous()) {
        m_gitStatus->stop();
        // Shown again, the board reads its working copy's branch afresh.
        m_workingCopyBranch->follow(std::nullopt, QString());
    }
}

void BoardWindow::boardDidAppear() {
    if (m_environment.sendSignal)
        m_environment.sendSignal(AnalyticsSignal::boardOpened);
    // A promoted launch keeps its running terminal: the cached terminal moves to the session key.
    QPointer<EmbeddedTerminalManager> terminals(m_coordinator->embeddedTerminalManager());
    m_boardViewModel->setOnSessionIDPromoted([terminals](const QString& oldKey, const QString& newKey) {
        if (terminals)
            terminals->rekeyTerminal(oldKey, newKey);
    });
    runAutoLink();
    publishIssueTitles();
    handleResumeRequest();
    if (const std::optional<ReminderTarget> target = m_coordinator->pendingReminderTarget()) {
        setReminderTarget(target);
        m_coordinator->setPendingReminderTarget(std::nullopt);
    }
    if (!m_coordinator->preferences()->boolean(QLatin1String(kHasCompletedOnboardingKey), false)) {
        // After the board has come forward, so that the setup window lands on top of it.
        QPointer<BoardWindow> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self && self->m_openWindow)
                    self->m_openWindow(QStringLiteral("onboarding"));
            },
            Qt::QueuedConnection);
    }
}

void BoardWindow::handleResumeRequest() {
    const std::optional<QString> requested = m_coordinator->pendingResumeSessionID();
    if (!requested)
        return;
    if (const std::optional<AgentSession> session = m_coordinator->session(*requested)) {
        // The user asked for this session: it is shown. A launch in progress is set aside, not
        // given up, so its agent keeps its terminal and is still matched to its session.
        m_boardViewModel->setPendingLaunchAside();
        m_coordinator->setProviderFilter(session->provider);
        m_boardViewModel->selectSession(session, true);
    }
    m_coordinator->setPendingResumeSessionID(std::nullopt);
}

void BoardWindow::handleReminderRequest() {
    const std::optional<ReminderTarget> target = m_coordinator->pendingReminderTarget();
    if (!target)
        return;
    setReminderTarget(target);
    m_coordinator->setPendingReminderTarget(std::nullopt);
}

void BoardWindow::reactToMonitorRefresh() {
    // Only launches not yet matched need the refresh: without one nothing is looked at.
    if (!m_boardViewModel->hasLaunchesToResolve())
        return;
    QList<AgentSession> sessions;
    for (const Project& project : m_coordinator->sessionMonitor()->projects())
        sessions.append(project.sessions);
    m_boardViewModel->resolvePendingSession(sessions);
}

void BoardWindow::linkPlanToSessions() {
    if (!m_plan.linkSessionsToItems)
        return;
    QPointer<MenuBarViewModel> coordinator(m_coordinator);
    m_plan.linkSessionsToItems(
        m_coordinator->sessionMonitor()->projects(),
        [coordinator](const AgentSession& session) {
            return coordinator ? coordinator->sessionDisplayTitle(session) : QString();
        },
        [this](const QString& path) { return repoFullNameForPath(path); });
}

std::optional<QString> BoardWindow::repoFullNameForPath(const QString& path) const {
    for (const Project& project : m_coordinator->sessionMonitor()->projects())
        if (project.path == path)
            return m_coordinator->repoFullName(path);
    return std::nullopt;
}

void BoardWindow::runAutoLink() {
    m_boardViewModel->autoLinkSessions(
        m_coordinator->sessionMonitor()->projects(), m_coordinator->projectLinks(),
        [this](const Project& project) { return m_coordinator->repoFullName(project.path); });
}

void BoardWindow::runPlanPasses() {
    linkPlanToSessions();
    syncPlanWithClosedIssues();
}

void BoardWindow::syncPlanWithClosedIssues() {
    const auto& closed = m_coordinator->gitHubService()->closedIssues();
    if (!closed.isEmpty() && m_plan.syncWithClosedIssues)
        m_plan.syncWithClosedIssues(closed);
    if (m_plan.checkForNewDay)
        m_plan.checkForNewDay(closedIssueKeys(closed));
}

void BoardWindow::publishIssueTitles() {
    m_coordinator->setIssueTitleBySessionID(issueTitlesBySession(m_boardViewModel->issueWorkLinks()));
}

// ---- new work ----

void BoardWindow::startNewSession() {
    const std::optional<Project> project =
        newSessionProject(m_boardViewModel->selectedProjectPath(),
                          m_coordinator->sessionMonitor()->projects(), m_coordinator->filteredProjects());
    if (!project) {
        openDirectory();
        return;
    }
    const QString workspace = workspacePathForNewSession(*project, m_coordinator->showExperimentalWorktrees(),
                                                         m_boardViewModel->workspaceSelections());
    m_boardViewModel->startNewSessionInWorkspace(project->path, workspace, m_coordinator->providerFilter());
}

void BoardWindow::openDirectory() {
    if (m_directoryDialog) {
        m_directoryDialog->raise();
        m_directoryDialog->activateWindow();
        return;
    }
    QPointer<BoardWindow> self(this);
    m_directoryDialog =
        openDirectoryChooser(QString::fromLatin1(kDirectoryMessage), this, [self](const QString& path) {
            if (!self)
                return;
            // The state as it is now: the monitor may have refreshed while the dialog was up.
            const Provider provider = self->m_coordinator->providerFilter();
            for (const Project& project : self->m_coordinator->sessionMonitor()->projects()) {
                if (project.path == path) {
                    self->m_boardViewModel->startNewSessionInWorkspace(project.path, std::nullopt, provider);
                    return;
                }
            }
            self->m_boardViewModel->startNewSessionInFolder(path, provider);
        });
}

// ---- issues ----

CreateIssueSheetInputs BoardWindow::createIssueSheetInputs() {
    CreateIssueSheetInputs inputs;
    QPointer<MenuBarViewModel> coordinator(m_coordinator);
    inputs.availableRepos =
        newIssueRepoChoices(m_coordinator->sessionMonitor()->projects(),
                            [coordinator](const QString& path) { return coordinator->repoFullName(path); });
    inputs.labelsForRepo = [coordinator](const QString& repo) {
        return coordinator ? coordinator->gitHubService()->repoLabels().value(repo)
                           : QList<GitHubIssue::Label>();
    };
    inputs.milestonesForRepo = [coordinator](const QString& repo) {
        return coordinator ? coordinator->gitHubService()->repoMilestones().value(repo)
                           : QList<GitHubIssue::Milestone>();
    };
    QPointer<BoardWindow> self(this);
    inputs.onSave = [self](NewIssueRequest request) -> QCoro::Task<void> {
        return saveNewIssueIn(self, std::move(request));
    };
    return inputs;
}

QCoro::Task<void> BoardWindow::saveNewIssueIn(QPointer<BoardWindow> window, NewIssueRequest request) {
    if (!window)
        throw GitHubClientError(QStringLiteral("The board window has closed."));
    co_await window->saveNewIssue(std::move(request));
}

QCoro::Task<void> BoardWindow::saveNewIssue(NewIssueRequest request) {
    QPointer<BoardWindow> self(this);
    GitHubService* github = m_coordinator->gitHubService();
    const QString repo = request.repoFullName.value_or(QString());
    const GitHubIssue issue = co_await quorvel::saveNewIssue(github, std::move(request));
    // Whichever detail the window shows, the new issue joins today's plan.
    if (self && self->m_plan.addIssue)
        self->m_plan.addIssue(issue, repo);
}

// ---- reminders ----

void BoardWindow::saveReminder(const ReminderTarget& target, const QDateTime& date,
                               const std::optional<QString>& note) {
    saveReminderTask(target, date, note);
}

QCoro::Task<void> BoardWindow::saveReminderTask(ReminderTarget target, QDateTime date,
                                                std::optional<QString> note) {
    QPointer<BoardWindow> self(this);
    const std::optional<QString> failure = co_await m_coordinator->saveReminder(target, date, note);
    if (self && failure)
        self->presentReminderError(*failure);
}

void BoardWindow::presentReminderError(const QString& message) {
    if (m_reminderErrorAlert) {
        m_reminderErrorAlert->setInformativeText(message);
        return;
    }
    QPointer<BoardWindow> self(this);
    AlertSpec spec;
    spec.title = QStringLiteral("Error");
    spec.message = message;
    spec.buttons = {AlertButton{QStringLiteral("OK"), AlertButton::Role::cancel, {}}};
    spec.onClosed = [self] {
        if (self)
            self->m_reminderErrorAlert = nullptr;
    };
    m_reminderErrorAlert = showAlert(this, spec);
}

// ---- sheets and alerts ----

void BoardWindow::presentWorktreeSheet() {
    const bool wanted =
        m_boardViewModel->showNewWorktreeSheet() && m_coordinator->showExperimentalWorktrees();
    if (wanted && !m_worktreeSheet) {
        auto* sheet = new NewWorktreeSheet(m_boardViewModel, this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        connect(sheet, &QDialog::finished, this, [this] {
            m_worktreeSheet = nullptr;
            m_boardViewModel->setShowNewWorktreeSheet(false);
        });
        m_worktreeSheet = sheet;
        sheet->present();
    } else if (!wanted && m_worktreeSheet) {
        m_worktreeSheet->dismiss();
    }
}

void BoardWindow::presentReminderSheet() {
    // One sheet per window: a new target replaces the one on screen.
    if (QPointer<QDialog> previous = m_reminderSheet) {
        m_reminderSheet = nullptr;
        previous->disconnect(this);
        previous->close();
    }
    if (!m_reminderTarget)
        return;
    const ReminderTarget target = *m_reminderTarget;
    QPointer<BoardWindow> self(this);
    auto* sheet = new ReminderSheet(
        target,
        [self, target](const QDateTime& date, const std::optional<QString>& note) {
            if (self)
                self->saveReminder(target, date, note);
        },
        QDateTime::currentDateTime().addSecs(3600), QString(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_reminderSheet = sheet;
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (m_reminderSheet == sheet) {
            m_reminderSheet = nullptr;
            setReminderTarget(std::nullopt);
        }
    });
    sheet->present();
}

void BoardWindow::presentCreateIssueSheet() {
    if (!m_showCreateIssueSheet) {
        if (m_createIssueSheet)
            m_createIssueSheet->close();
        return;
    }
    if (m_createIssueSheet)
        return;
    if (!m_createIssueSheetFactory) {
        setShowCreateIssueSheet(false);
        return;
    }
    QDialog* sheet = m_createIssueSheetFactory(this, createIssueSheetInputs());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_createIssueSheet = sheet;
    connect(sheet, &QDialog::finished, this, [this] {
        m_createIssueSheet = nullptr;
        setShowCreateIssueSheet(false);
    });
    sheet->open();
}

void BoardWindow::presentGitSheet(GitSheetKind kind) {
    GitActionsState* state = m_gitActionsState;
    struct Binding {
        bool (GitActionsState::*shown)() const;
        void (GitActionsState::*setShown)(bool);
        bool (GitActionsState::*succeeded)() const;
        void (GitActionsState::*setSucceeded)(bool);
    };
    static const Binding bindings[] = {
        {&GitActionsState::showCommitSheet, &GitActionsState::setShowCommitSheet,
         &GitActionsState::commitSheetSucceeded, &GitActionsState::setCommitSheetSucceeded},
        {&GitActionsState::showMergeSheet, &GitActionsState::setShowMergeSheet,
         &GitActionsState::mergeSheetSucceeded, &GitActionsState::setMergeSheetSucceeded},
        {&GitActionsState::showCreatePRSheet, &GitActionsState::setShowCreatePRSheet,
         &GitActionsState::createPRSheetSucceeded, &GitActionsState::setCreatePRSheetSucceeded},
    };
    const Binding binding = bindings[int(kind)];
    QPointer<QDialog>& sheet = m_gitSheets[int(kind)];
    const bool wanted = (state->*binding.shown)();
    if (!wanted) {
        if (sheet)
            sheet->close();
        return;
    }
    if (sheet)
        return;
    if (!m_gitSheetFactory) {
        (state->*binding.setShown)(false);
        return;
    }
    QDialog* dialog = m_gitSheetFactory(kind, this, selection().gitWorkingDirectory());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    sheet = dialog;
    connect(dialog, &QDialog::finished, this, [this, state, binding, kind] {
        m_gitSheets[int(kind)] = nullptr;
        (state->*binding.setShown)(false);
        // The banner comes once the sheet has gone, never while it is up.
        if (!(state->*binding.succeeded)())
            return;
        (state->*binding.setSucceeded)(false);
        const QString message = kind == GitSheetKind::commitAndPush ? QStringLiteral("Committed & pushed")
                                : kind == GitSheetKind::mergeDefaultBranch
                                    ? QStringLiteral("Merged ") + state->detectedDefaultBranch()
                                    : QStringLiteral("Pull request created");
        state->showToast(message, GitToast::Style::success, kSuccessToastSeconds);
    });
    dialog->open();
}

void BoardWindow::presentRunFailed() {
    const std::optional<QString> error = m_coordinator->runError();
    if (!error) {
        if (m_runFailedAlert)
            m_runFailedAlert->close();
        return;
    }
    const QString message = *error + QString::fromLatin1(kRunFailedSuffix);
    if (m_runFailedAlert) {
        m_runFailedAlert->setInformativeText(message);
        return;
    }
    QPointer<MenuBarViewModel> coordinator(m_coordinator);
    auto clear = [coordinator] {
        if (coordinator)
            coordinator->setRunError(std::nullopt);
    };
    AlertSpec spec;
    spec.title = QStringLiteral("Run Failed");
    spec.message = message;
    spec.buttons = {AlertButton{QStringLiteral("OK"), AlertButton::Role::cancel, clear}};
    QPointer<BoardWindow> self(this);
    spec.onClosed = [self, clear] {
        if (self)
            self->m_runFailedAlert = nullptr;
        clear();
    };
    m_runFailedAlert = showAlert(this, spec);
}

void BoardWindow::presentError() {
    GitActionsState* state = m_gitActionsState;
    if (!state->showError()) {
        if (m_errorAlert)
            m_errorAlert->close();
        return;
    }
    if (m_errorAlert) {
        // A further failure while the alert is up: it shows the newest message.
        m_errorAlert->setInformativeText(state->errorMessage().value_or(QString()));
        return;
    }
    QPointer<GitActionsState> guard(state);
    AlertSpec spec;
    spec.title = QStringLiteral("Error");
    spec.message = state->errorMessage().value_or(QString());
    spec.buttons = {AlertButton{QStringLiteral("OK"), AlertButton::Role::cancel, {}}};
    QPointer<BoardWindow> self(this);
    spec.onClosed = [guard, self] {
        if (self)
            self->m_errorAlert = nullptr;
        if (guard)
            guard->setShowError(false);
    };
    m_errorAlert = showAlert(this, spec);
}

void BoardWindow::presentMergeConflict() {
    GitActionsState* state = m_gitActionsState;
    if (!state->showMergeConflictAlert()) {
        if (m_mergeConflictAlert)
            m_mergeConflictAlert->close();
        return;
    }
    if (m_mergeConflictAlert)
        return;
    const std::optional<Project> project = selection().activeProject();
    QPointer<MenuBarViewModel> coordinator(m_coordinator);
    QPointer<GitActionsState> guard(state);
    AlertSpec spec;
    spec.title = QStringLiteral("Merge Conflict");
    spec.message = QStringLiteral("Conflicts were found when merging ") + state->detectedDefaultBranch() +
                   QStringLiteral(". Resolve them in your git client, then commit the result.");
    AlertButton open;
    open.text = QStringLiteral("Open in ") + m_coordinator->gitToolName();
    open.enabled = project.has_value();
    const QString path = project ? project->path : QString();
    open.action = [coordinator, path] {
        if (coordinator && !path.isEmpty())
            coordinator->openInGitTool(path);
    };
    spec.buttons = {open, AlertButton{QStringLiteral("Dismiss"), AlertButton::Role::cancel, {}}};
    QPointer<BoardWindow> self(this);
    spec.onClosed = [guard, self] {
        if (self)
            self->m_mergeConflictAlert = nullptr;
        if (guard)
            guard->setShowMergeConflictAlert(false);
    };
    m_mergeConflictAlert = showAlert(this, spec);
}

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
    values.gitActionsState = m_gitActionsState;
    values.createIssueAction = m_createIssueAction;
    values.newSessionAction = m_newSessionAction;
    return values;
}

void BoardWindow::setPlanValues(PlanCommandTarget* plan, ToastTarget*) {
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
    file->addSeparator();
    QAction* settings = file->addAction(QStringLiteral("Settings…"));
    settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    connect(settings, &QAction::triggered, this, [openWindow] { openWindow(QStringLiteral("settings")); });
    QAction* quit = file->addAction(QStringLiteral("Quit Quorvel"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(quit, &QAction::triggered, this, [] { quitApplication(); });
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
