#include "views/board/sidebar/SidebarView.h"

#include "app/MenuBarViewModel.h"
#include "app/QuorvelBoardViewModel.h"
#include "model/SessionKey.h"
#include "sessions/SessionMonitor.h"
#include "system/ProjectIcons.h"
#include "views/board/BoardWindow.h"
#include "views/board/sidebar/ProviderPicker.h"
#include "views/board/sidebar/SidebarListModel.h"
#include "views/board/sidebar/SidebarListView.h"
#include "views/board/sidebar/SidebarNavigationZone.h"
#include "views/board/sidebar/SidebarNewWorkControls.h"
#include "views/board/sidebar/SidebarRowDelegate.h"
#include "views/board/sidebar/SidebarSections.h"
#include "views/common/Divider.h"
#include "views/common/FilterBar.h"
#include "views/common/Palette.h"
#include "views/common/WorkspaceTabsView.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

QWidget* padded(QWidget* content, int left, int top, int right, int bottom, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(0);
    layout->addWidget(content);
    return box;
}
} // namespace

SidebarView::SidebarView(MenuBarViewModel* coordinator, QuorvelBoardViewModel* board, BoardWindow* window,
                         QWidget* parent)
    : QWidget(parent)
    , m_coordinator(coordinator)
    , m_board(board)
    , m_window(window)
    , m_navigation(new SidebarNavigationZone(this))
    , m_providerPicker(new ProviderPicker(this))
    , m_filterBar(new FilterBar(this))
    , m_model(new SidebarListModel(this))
    , m_delegate(new SidebarRowDelegate(m_model, this))
    , m_list(new SidebarListView(m_model, m_delegate, this))
    , m_newWork(new SidebarNewWorkControls(
          [coordinator] {
              MonitoredRepoStore* store = coordinator->linker()->repoStore();
              return store ? store->repos() : QList<MonitoredRepo>();
          },
          this)) {
    setObjectName(QStringLiteral("sidebar"));
    setAccessibleName(QStringLiteral("Sidebar"));
    setMinimumWidth(kMinimumWidth);
    setMaximumWidth(kMaximumWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_navigation);
    layout->addWidget(padded(new Divider(this), 0, 10, 0, 10, this));
    m_providerRow = padded(m_providerPicker, 12, 0, 12, 8, this);
    layout->addWidget(m_providerRow);
    layout->addWidget(padded(m_filterBar, 10, 0, 10, 6, this));
    layout->addWidget(m_list, 1);
    layout->addWidget(new Divider(this));
    layout->addWidget(m_newWork);

    SessionMonitor* monitor = coordinator->sessionMonitor();
    m_selectedStatuses = {};
    m_lastSelection = board->selectedSessionIDs();
    m_navigation->setMode(window ? window->boardMode() : BoardMode::sessions);
    m_providerPicker->setSelection(coordinator->settings()->providerFilter());
    m_delegate->setIndicatorStyle(coordinator->settings()->sessionIndicatorStyle());
    updateProviderPicker();

    // The board mode: shown by the navigation rows, written by them and by the rows in plan mode.
    if (window) {
        connect(window, &BoardWindow::boardModeChanged, this, [this] {
            m_navigation->setMode(m_window->boardMode());
            m_list->viewport()->update();
        });
    }
    connect(m_navigation, &SidebarNavigationZone::modeChosen, this, [this](BoardMode mode) {
        if (m_window)
            m_window->setBoardMode(mode);
    });
    m_list->setPlanModeTaps([this] { return m_window && m_window->boardMode() == BoardMode::plan; });
    connect(m_list, &SidebarListView::rowTappedInPlanMode, this, &SidebarView::showSessionFromPlan);
    connect(m_list, &SidebarListView::rowChosen, this, [this](const QString& key) {
        if (m_window)
            m_window->focusTerminalWhenShown(key);
    });

    // The provider shown.
    connect(m_providerPicker, &ProviderPicker::providerChosen, coordinator->settings(),
            &AppSettings::setProviderFilter);
    connect(coordinator->settings(), &AppSettings::providerFilterChanged, this,
            &SidebarView::onProviderFilterChanged);
    connect(coordinator->settings(), &AppSettings::providerModeChanged, this,
            &SidebarView::updateProviderPicker);

    // What the list is built from. A refresh changes several of the monitor's lists and ends
    // with refreshApplied: the list is brought up to date once, then, within the same turn.
    for (auto signal : {&SessionMonitor::projectsChanged, &SessionMonitor::pinnedSessionsChanged})
        connect(monitor, signal, this, &SidebarView::scheduleRebuild);
    connect(monitor, &SessionMonitor::refreshApplied, this, &SidebarView::flushUpdates);
    connect(monitor, &SessionMonitor::dismissedSessionsChanged, this, [this, monitor] {
        if (m_showDismissed && monitor->dismissedSessions().isEmpty())
            setShowDismissed(false);
        scheduleRebuild();
    });
    connect(monitor, &SessionMonitor::recencyFilterChanged, this, &SidebarView::filterValuesChanged);
    // The filter bar shows the four filters and edits them through this sidebar.
    connect(this, &SidebarView::filterValuesChanged, this, &SidebarView::updateFilterBar);
    // Down from the filter goes into the list, on the first session that matches.
    m_filterBar->queryField()->installEventFilter(this);
    connect(m_filterBar, &FilterBar::filterQueryEdited, this, [this](const QString& text) {
        SidebarFilterValues values = filterValues();
        values.query = text;
        setFilterValues(values);
    });
    m_filterBar->setOnClearAll([this] { setFilterValues(clearAllSessionFilters(filterValues())); });
    connect(m_filterBar->filterMenu(), &QMenu::aboutToShow, this,
            [this] { fillFilterMenu(m_filterBar->filterMenu()); });
    fillFilterMenu(m_filterBar->filterMenu());
    updateFilterBar();
    // Title sources: the rows' models are made again.
    const auto titleSourcesChanged = [this] {
        m_rowCache.clear();
        invalidateRows();
    };
    for (auto signal :
         {&MenuBarViewModel::issueTitleBySessionIDChanged, &MenuBarViewModel::sessionVersionChanged})
        connect(coordinator, signal, this, titleSourcesChanged);
    for (auto signal :
         {&RepositoryLinker::projectLinksChanged, &RepositoryLinker::linkResolutionVersionChanged})
        connect(coordinator->linker(), signal, this, titleSourcesChanged);
    for (auto signal : {&AppSettings::showProjectIconsChanged, &AppSettings::projectIconStyleChanged})
        connect(coordinator->settings(), signal, this, [this] {
            m_iconCache.clear();
            scheduleRebuild();
        });
    connect(coordinator->settings(), &AppSettings::showExperimentalWorktreesChanged, this,
            &SidebarView::scheduleRebuild);
    connect(coordinator->settings(), &AppSettings::sessionIndicatorStyleChanged, this, [this] {
        m_delegate->setIndicatorStyle(m_coordinator->settings()->sessionIndicatorStyle());
        m_list->viewport()->update();
    });
    connect(board, &QuorvelBoardViewModel::pendingSessionChanged, this, &SidebarView::scheduleRebuild);
    connect(board, &QuorvelBoardViewModel::setAsideLaunchesChanged, this, &SidebarView::scheduleRebuild);
    connect(board, &QuorvelBoardViewModel::workspaceSelectionsChanged, this, &SidebarView::invalidateRows);

    // The selection, both ways.
    connect(board, &QuorvelBoardViewModel::selectedSessionIDsChanged, this,
            &SidebarView::onBoardSelectionChanged);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SidebarView::takeViewSelection);

    connect(m_list, &SidebarListView::headerClicked, this, &SidebarView::onHeaderClicked);
    connect(m_list, &SidebarListView::contextMenuRequested, this, &SidebarView::showContextMenu);
    connect(m_list, &SidebarListView::restoreClicked, this,
            [this](const QString& key) { m_coordinator->sessionMonitor()->undismissSession(key); });

    // New work.
    connect(m_newWork, &SidebarNewWorkControls::newSessionClicked, this, &SidebarView::startNewSession);
    connect(m_newWork, &SidebarNewWorkControls::newWorktreeClicked, this, &SidebarView::startNewWorktree);
    connect(m_newWork, &SidebarNewWorkControls::openDirectoryClicked, this,
            &SidebarView::openDirectoryForNewSession);
    connect(m_newWork, &SidebarNewWorkControls::linkedRepoChosen, this,
            [this](const MonitoredRepo& repo) { startSessionInFolder(repo.localPath); });

    // Ages and fades are read at paint time: repaint once a minute.
    m_minuteTimer.setInterval(60 * 1000);
    connect(&m_minuteTimer, &QTimer::timeout, m_list->viewport(), qOverload<>(&QWidget::update));
    m_minuteTimer.start();

    rebuild();
}

SidebarView::~SidebarView() = default;

QSize SidebarView::sizeHint() const {
    return {kIdealWidth, QWidget::sizeHint().height()};
}

void SidebarView::setPlanBadgeCount(int count) {
    m_navigation->setPlanBadgeCount(count);
}

void SidebarView::setClock(std::function<QDateTime()> clock) {
    m_delegate->setClock(clock);
    m_model->setClock(std::move(clock));
    m_list->viewport()->update();
}

// ---- building the list ----

void SidebarView::scheduleRebuild() {
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_rebuildScheduled)
                rebuild();
        },
        Qt::QueuedConnection);
}

void SidebarView::flushUpdates() {
    if (m_selectionHandlerScheduled)
        runSelectionHandler();
    if (m_rebuildScheduled)
        rebuild();
}

void SidebarView::invalidateRows() {
    ++m_rowsGeneration;
    scheduleRebuild();
}

QList<SidebarRow> SidebarView::liveRowsFor(const Project& project, const SessionSectionFilters& filters) {
    // Lists shared with the kept project compare equal at once; others element by element.
    auto it = m_sectionCache.find(project.id);
    if (it != m_sectionCache.end() && it->generation == m_rowsGeneration && it->project == project)
        return it->rows;
    QList<SidebarRow> rows = liveProjectRows(
        project, filters, [this](const AgentSession& s) -> const SidebarRowModel& { return rowModelFor(s); });
    m_sectionCache.insert(project.id, CachedSection{project, rows, m_rowsGeneration});
    return rows;
}

const SidebarRowModel& SidebarView::rowModelFor(const AgentSession& session) {
    const QString key = sessionKey(session);
    auto it = m_rowCache.find(key);
    if (it == m_rowCache.end() || !(it->session == session))
        it = m_rowCache.insert(key, CachedRow{session, makeSidebarRowModel(session, *m_coordinator)});
    return it->model;
}

QString SidebarView::projectIconFor(const QString& path) {
    if (!m_coordinator->settings()->showProjectIcons())
        return {};
    auto it = m_iconCache.find(path);
    if (it == m_iconCache.end())
        it = m_iconCache.insert(path, projectIcon(path, *m_coordinator->preferences()));
    return *it;
}

void SidebarView::rebuild() {
    m_rebuildScheduled = false;
    SessionMonitor* monitor = m_coordinator->sessionMonitor();
    SidebarInputs inputs;
    inputs.projects = m_coordinator->filteredProjects();
    inputs.showDismissed = m_showDismissed;
    if (m_showDismissed)
        inputs.dismissed = monitor->dismissedSessions();
    else
        inputs.pinned = m_coordinator->pinnedSessions();
    inputs.pending = m_board->pendingSession();
    inputs.setAside = m_board->setAsideLaunches();
    inputs.filters.statuses = m_selectedStatuses;
    inputs.filters.query = m_filterQuery;
    inputs.filters.provider = m_coordinator->settings()->providerFilter();
    inputs.filters.showExperimentalWorktrees = m_coordinator->settings()->showExperimentalWorktrees();
    inputs.filters.workspaceSelections = m_board->workspaceSelections();

    QList<SidebarSection> sections = buildSidebarSections(
        inputs, [this](const AgentSession& s) -> const SidebarRowModel& { return rowModelFor(s); },
        [this](const QString& path) { return projectIconFor(path); },
        [this, &inputs](const Project& project) { return liveRowsFor(project, inputs.filters); });
    // Forget the kept rows of projects no longer listed.
    if (m_sectionCache.size() > inputs.projects.size()) {
        QSet<QString> listed;
        for (const Project& project : inputs.projects)
            listed.insert(project.id);
        m_sectionCache.removeIf([&](const auto& entry) { return !listed.contains(entry.key()); });
    }
    // Forget the row models of sessions that left the lists, once they are many.
    qsizetype shownRows = 0;
    for (const SidebarSection& section : sections)
        shownRows += section.rows.size();
    if (m_rowCache.size() > 2 * shownRows + 256) {
        QSet<QString> shown;
        for (const SidebarSection& section : sections)
            for (const SidebarRow& row : section.rows)
                shown.insert(row.key);
        m_rowCache.removeIf([&](const auto& entry) { return !shown.contains(entry.key()); });
    }

    m_applyingModel = true;
    m_model->setSections(std::move(sections));
    m_applyingModel = false;
    placeWorkspaceTabs();
    applyExpansion();
    syncViewSelection();
    m_navigation->setSessionBadgeCount(sessionBadgeCount(inputs.projects));
    updateFooter();
}

void SidebarView::placeWorkspaceTabs() {
    for (int s = 0; s < m_model->rowCount(); ++s) {
        const QModelIndex sectionIndex = m_model->index(s, 0);
        const SidebarSection* section = m_model->sectionAt(sectionIndex);
        if (section->rows.isEmpty() || section->rows.first().kind != SidebarRowKind::workspaceTabs)
            continue;
        const QModelIndex index = m_model->index(0, 0, sectionIndex);
        auto* tabs = qobject_cast<WorkspaceTabsView*>(m_list->indexWidget(index));
        if (!tabs) {
            tabs = new WorkspaceTabsView;
            tabs->setAccessibleName(QStringLiteral("Workspaces"));
            // The choice is the board's, per project: the list then shows that workspace's sessions.
            const QString projectId = section->projectId;
            connect(tabs, &WorkspaceTabsView::selectedWorkspaceIDChanged, this,
                    [this, projectId](const QString& id) {
                        m_board->workspaceSelectionBinding(projectId).setValue(id);
                    });
            m_list->setIndexWidget(index, tabs);
        }
        tabs->setWorkspaces(section->rows.first().workspaces);
        tabs->setSelectedWorkspaceID(m_board->workspaceSelectionBinding(section->projectId).value());
    }
}

void SidebarView::applyExpansion() {
    for (int i = 0; i < m_model->rowCount(); ++i) {
        const QModelIndex index = m_model->index(i, 0);
        const SidebarSection* section = m_model->sectionAt(index);
        bool expanded = true;
        if (section->kind == SidebarSectionKind::pinned)
            expanded = m_pinnedSectionExpanded;
        else if (section->kind == SidebarSectionKind::project)
            expanded = m_projectExpansion.value(section->projectId, true);
        if (m_list->isExpanded(index) != expanded)
            m_list->setExpanded(index, expanded);
    }
}

void SidebarView::onHeaderClicked(const QModelIndex& index) {
    const SidebarSection* section = m_model->sectionAt(index);
    if (!section || section->kind == SidebarSectionKind::pending)
        return;
    const bool expanded = !m_list->isExpanded(index);
    if (section->kind == SidebarSectionKind::pinned)
        m_pinnedSectionExpanded = expanded;
    else
        m_projectExpansion.insert(section->projectId, expanded);
    m_list->setExpanded(index, expanded);
}

bool SidebarView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_filterBar->queryField() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            for (QModelIndex index = m_model->index(0, 0); index.isValid();
                 index = m_list->indexBelow(index)) {
                if (m_model->rowAt(index)) {
                    m_list->setFocus(Qt::TabFocusReason);
                    m_list->setCurrentIndex(index);
                    break;
                }
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel
