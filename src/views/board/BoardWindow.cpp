#include "views/board/BoardWindow.h"

#include "app/MenuBarViewModel.h"
#include "git/GitStatusWatcher.h"
#include "git/WorkingCopyBranch.h"
#include "github/GitHubService.h"
#include "sessions/SessionMonitor.h"
#include "system/AnalyticsClient.h"
#include "system/Preferences.h"
#include "terminal/EmbeddedTerminalManager.h"
#include "views/board/BoardToolbar.h"
#include "views/board/NewWorktreeSheet.h"
#include "views/board/PaneFocus.h"
#include "views/board/RecordBranch.h"
#include "views/board/SessionPane.h"
#include "views/board/sidebar/SidebarListView.h"
#include "views/board/sidebar/SidebarView.h"
#include "views/common/KeyboardConventions.h"
#include "views/common/Palette.h"
#include "views/common/ReminderSheet.h"
#include "views/common/Symbols.h"
#include "views/git/GitActionsState.h"
#include "views/git/GitToolbar.h"
#include "views/plan/PlanView.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorvel {

namespace {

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
    , m_workingCopyBranch(new WorkingCopyBranch(
          [coordinator](const QString& workingCopy, const QString& projectPath, const QString& branch) {
              recordCheckedOutBranch(*coordinator, workingCopy, projectPath, branch);
          },
          this))
    , m_boardMode(boardModeFromStored(coordinator->preferences()->value(QLatin1String(kBoardModeKey))))
    , m_showCalendarPane(coordinator->preferences()->boolean(QLatin1String(kShowCalendarPaneKey), true)) {
    setObjectName(QLatin1String(kWindowId));
    setWindowTitle(QStringLiteral("Quorvel"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 700);
    m_createIssueAction = [this] { setShowCreateIssueSheet(true); };
    m_newSessionAction = [this] { startNewSession(); };
    buildLayout();
    m_sessionPane->setFocusGate([this](const QString& key, bool started) {
        if (m_terminalFocusKey == key) {
            m_terminalFocusKey.reset();
            return true;
        }
        return started;
    });
    m_paneFocus = new PaneFocus(this, [this] { return focusPanes(); });
    installKeyboardConventions();
    auto* sidebar = new SidebarView(m_coordinator, m_boardViewModel, this);
    connect(sidebar, &SidebarView::reminderRequested, this,
            [this](const ReminderTarget& target) { setReminderTarget(target); });
    connect(sidebar, &SidebarView::reminderFailed, this, &BoardWindow::presentReminderError);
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
    for (QObject* sender : std::initializer_list<QObject*>{
             m_coordinator, m_coordinator->sessionMonitor(), m_coordinator->gitHubService(),
             m_coordinator->embeddedTerminalManager(), m_boardViewModel, m_gitActionsState, m_gitStatus})
        sender->disconnect(this);
    // The plan area follows the application's focus, which moves as the children go.
    if (m_planView)
        QObject::disconnect(qApp, nullptr, m_planView, nullptr);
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
    symbols::enableClearButton(m_planFilter, palette::color(ColorName::secondary));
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

// ---- the keyboard ----

void BoardWindow::focusTerminalWhenShown(const QString& key) {
    m_terminalFocusKey = key;
    if (m_sessionPane->focusShownTerminal(key))
        m_terminalFocusKey.reset();
}

void BoardWindow::focusNextPane() {
    m_paneFocus->move(true);
}

void BoardWindow::focusPreviousPane() {
    m_paneFocus->move(false);
}

QList<FocusPane> BoardWindow::focusPanes() const {
    QList<FocusPane> panes;
    panes.append(
        {m_sidebarColumn, {}, sidebarView() ? static_cast<QWidget*>(sidebarView()->listView()) : nullptr});
    if (m_boardMode == BoardMode::sessions) {
        panes.append({m_sessionPane, {}, m_sessionPane->shownTerminal()});
        panes.append({m_inspectorColumn, {}, nullptr});
        return panes;
    }
    auto* plan = qobject_cast<PlanView*>(m_planView);
    QWidget* calendar = plan ? plan->calendarPane() : nullptr;
    const bool calendarShown = calendar && calendar->isVisible();
    panes.append({m_planPage, calendar ? QList<QWidget*>{calendar} : QList<QWidget*>{}, m_planView});
    if (calendarShown)
        panes.append({calendar, {}, nullptr});
    return panes;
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
    inputs.skipPermissions = m_coordinator->settings()->skipPermissions();
    inputs.providerFilter = m_coordinator->settings()->providerFilter();
    m_sessionPane->show(SessionPaneChoice::choose(inputs), m_boardViewModel->terminalPresentationID());

    const std::optional<Project> active = current.activeProject();
    BoardToolbar::State toolbar;
    toolbar.mode = m_boardMode;
    toolbar.hasProject = active.has_value();
    toolbar.runPresetLabel = ExternalLauncher::runPresetLabel(m_coordinator->settings()->runToolPreset());
    toolbar.showCalendarPane = m_showCalendarPane;
    if (active) {
        toolbar.issue = current.projectLinks.value(active->path).issue;
        toolbar.pullRequests = m_coordinator->linker()->openPRs(active->path);
    }
    m_toolbar->apply(toolbar);
    updateGitToolbar(current, toolbar.pullRequests);

    std::optional<QString> watched;
    if (active)
        watched = current.sessionWorkingDirectory(active->path, active->workspaces);
    m_gitStatus->update(current.gitIdentity(), watched);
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
    // A choice of terminal lapses once another one is put on show.
    connect(vm, &QuorvelBoardViewModel::activeTerminalKeyChanged, this, [this] {
        if (m_terminalFocusKey && m_boardViewModel->activeTerminalKey() != m_terminalFocusKey)
            m_terminalFocusKey.reset();
    });
    for (auto signal : {&AppSettings::providerFilterChanged, &AppSettings::skipPermissionsChanged,
                        &AppSettings::runToolPresetChanged})
        connect(m_coordinator->settings(), signal, this, &BoardWindow::scheduleUpdate);
    for (auto signal : {&RepositoryLinker::projectLinksChanged, &RepositoryLinker::allPRsByRepoChanged,
                        &RepositoryLinker::resolvedRepoNamesChanged})
        connect(m_coordinator->linker(), signal, this, &BoardWindow::scheduleUpdate);
    connect(monitor, &SessionMonitor::projectsChanged, this, &BoardWindow::scheduleUpdate);
    connect(monitor, &SessionMonitor::pinnedSessionsChanged, this, &BoardWindow::scheduleUpdate);

    // The lifecycle handlers: each runs on a change only, reading the state as it is then.
    connect(monitor, &SessionMonitor::lastRefreshChanged, this, &BoardWindow::reactToMonitorRefresh);
    connect(m_coordinator->embeddedTerminalManager(), &EmbeddedTerminalManager::terminalEnded, this,
            &BoardWindow::reactToTerminalEnd);
    connect(vm, &QuorvelBoardViewModel::launchGivenUp, this, &BoardWindow::reportGivenUpLaunch);
    connect(vm, &QuorvelBoardViewModel::sessionChosen, m_coordinator->embeddedTerminalManager(),
            &EmbeddedTerminalManager::releaseEndedTerminal);
    connect(monitor, &SessionMonitor::projectsChanged, this, &BoardWindow::linkPlanToSessions);
    connect(m_coordinator->linker(), &RepositoryLinker::linkResolutionVersionChanged, this, [this] {
        runAutoLink();
        linkPlanToSessions();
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
    connect(m_coordinator->settings(), &AppSettings::showExperimentalWorktreesChanged, this,
            &BoardWindow::presentWorktreeSheet);
    connect(m_coordinator->launcher(), &ExternalLauncher::runErrorChanged, this,
            &BoardWindow::presentRunFailed);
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
            m_coordinator->launcher()->runProject(project->path);
    });
    connect(m_toolbar, &BoardToolbar::openLinkRequested, m_coordinator->launcher(),
            &ExternalLauncher::openURLString);
    connect(m_toolbar, &BoardToolbar::addIssueRequested, this, [this] { setShowCreateIssueSheet(true); });
    connect(m_toolbar, &BoardToolbar::calendarToggleRequested, this,
            [this] { setShowCalendarPane(!m_showCalendarPane); });
    connect(m_sessionPane, &SessionPane::openDirectoryRequested, this, &BoardWindow::openDirectory);
    connect(m_planFilter, &QLineEdit::textChanged, this, &BoardWindow::planFilterQueryChanged);
}

} // namespace quorvel
