#include "views/board/sidebar/SidebarView.h"

#include "app/DirectoryChooser.h"
#include "app/MenuBarViewModel.h"
#include "app/QuorvelBoardViewModel.h"
#include "model/SessionKey.h"
#include "sessions/NotificationService.h"
#include "sessions/SessionMonitor.h"
#include "system/Preferences.h"
#include "system/ProjectIcons.h"
#include "views/board/BoardWindow.h"
#include "views/board/sidebar/ProviderPicker.h"
#include "views/board/sidebar/RenameSessionSheet.h"
#include "views/board/sidebar/SidebarListModel.h"
#include "views/board/sidebar/SidebarListView.h"
#include "views/board/sidebar/SidebarNavigationZone.h"
#include "views/board/sidebar/SidebarNewWork.h"
#include "views/board/sidebar/SidebarNewWorkControls.h"
#include "views/board/sidebar/SidebarRowDelegate.h"
#include "views/board/sidebar/SidebarSections.h"
#include "views/common/FilterBar.h"
#include "views/common/Palette.h"
#include "views/common/ProjectIconPicker.h"
#include "views/common/Symbols.h"

#include <QActionGroup>
#include <QFrame>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette pal = line->palette();
    pal.setColor(QPalette::WindowText, palette::color(ColorName::separator, pal));
    line->setPalette(pal);
    return line;
}

// Menu symbols in the menu's text colour, so that they read on light and dark menus.
QIcon menuSymbol(const QString& symbol, const QMenu* menu) {
    return symbols::tintedIcon(symbol, menu->palette().color(QPalette::Text));
}

QWidget* padded(QWidget* content, int left, int top, int right, int bottom, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(0);
    layout->addWidget(content);
    return box;
}

const AgentSession* findSession(const QList<Project>& projects, const QList<AgentSession>& pinned,
                                const QString& key) {
    for (const Project& project : projects)
        for (const AgentSession& session : project.sessions)
            if (sessionKey(session) == key)
                return &session;
    for (const AgentSession& session : pinned)
        if (sessionKey(session) == key)
            return &session;
    return nullptr;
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
              MonitoredRepoStore* store = coordinator->modelContainer();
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
    layout->addWidget(padded(divider(this), 0, 10, 0, 10, this));
    m_providerRow = padded(m_providerPicker, 12, 0, 12, 8, this);
    layout->addWidget(m_providerRow);
    layout->addWidget(padded(m_filterBar, 10, 0, 10, 6, this));
    layout->addWidget(m_list, 1);
    layout->addWidget(divider(this));
    layout->addWidget(m_newWork);

    SessionMonitor* monitor = coordinator->sessionMonitor();
    m_selectedStatuses = {};
    m_lastSelection = board->selectedSessionIDs();
    m_navigation->setMode(window ? window->boardMode() : BoardMode::sessions);
    m_providerPicker->setSelection(coordinator->providerFilter());
    m_delegate->setIndicatorStyle(coordinator->sessionIndicatorStyle());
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

    // The provider shown.
    connect(m_providerPicker, &ProviderPicker::providerChosen, coordinator,
            &MenuBarViewModel::setProviderFilter);
    connect(coordinator, &MenuBarViewModel::providerFilterChanged, this,
            &SidebarView::onProviderFilterChanged);
    connect(coordinator, &MenuBarViewModel::providerModeChanged, this, &SidebarView::updateProviderPicker);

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
    connect(m_filterBar, &FilterBar::filterQueryEdited, this, [this](const QString& text) {
        SidebarFilterValues values = filterValues();
        values.query = text;
        setFilterValues(values);
    });
    m_filterBar->setOnClearAll([this] { setFilterValues(clearAllSessionFilters(filterValues())); });
    connect(m_filterBar->addFilterMenu(), &QMenu::aboutToShow, this,
            [this] { fillFilterMenu(m_filterBar->addFilterMenu()); });
    fillFilterMenu(m_filterBar->addFilterMenu());
    updateFilterBar();
    // Title sources: the rows' models are made again.
    for (auto signal :
         {&MenuBarViewModel::issueTitleBySessionIDChanged, &MenuBarViewModel::projectLinksChanged,
          &MenuBarViewModel::linkResolutionVersionChanged, &MenuBarViewModel::sessionVersionChanged})
        connect(coordinator, signal, this, [this] {
            m_rowCache.clear();
            invalidateRows();
        });
    for (auto signal :
         {&MenuBarViewModel::showProjectIconsChanged, &MenuBarViewModel::projectIconStyleChanged})
        connect(coordinator, signal, this, [this] {
            m_iconCache.clear();
            scheduleRebuild();
        });
    connect(coordinator, &MenuBarViewModel::showExperimentalWorktreesChanged, this,
            &SidebarView::scheduleRebuild);
    connect(coordinator, &MenuBarViewModel::sessionIndicatorStyleChanged, this, [this] {
        m_delegate->setIndicatorStyle(m_coordinator->sessionIndicatorStyle());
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
    if (!m_coordinator->showProjectIcons())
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
    inputs.filters.provider = m_coordinator->providerFilter();
    inputs.filters.showExperimentalWorktrees = m_coordinator->showExperimentalWorktrees();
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
    applyExpansion();
    syncViewSelection();
    m_navigation->setSessionBadgeCount(sessionBadgeCount(inputs.projects));
    updateFooter();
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

// ---- selection ----

void SidebarView::syncViewSelection() {
    QItemSelection selection;
    for (const QString& key : m_board->selectedSessionIDs())
        for (const QModelIndex& index : m_model->rowIndexes(key))
            selection.select(index, index);
    m_syncingSelection = true;
    m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncingSelection = false;
    m_list->viewport()->update();
}

void SidebarView::takeViewSelection(const QItemSelection& selected, const QItemSelection& deselected) {
    if (m_syncingSelection || m_applyingModel)
        return;
    // A key is chosen while any of its rows is; unchoosing one of a pinned session's two rows
    // unchooses the key.
    QSet<QString> keys;
    for (const QModelIndex& index : m_list->selectionModel()->selectedIndexes())
        if (const SidebarRow* row = m_model->rowAt(index))
            keys.insert(row->key);
    QSet<QString> justSelected;
    for (const QModelIndex& index : selected.indexes())
        if (const SidebarRow* row = m_model->rowAt(index))
            justSelected.insert(row->key);
    for (const QModelIndex& index : deselected.indexes())
        if (const SidebarRow* row = m_model->rowAt(index); row && !justSelected.contains(row->key))
            keys.remove(row->key);
    m_board->setSelectedSessionIDs(keys);
    syncViewSelection();
}

void SidebarView::onBoardSelectionChanged() {
    // Like every change handler here it runs after the change that set it off has finished (a
    // launch sets the selection first and its launch state after), and reads the state then.
    if (m_selectionHandlerScheduled)
        return;
    m_selectionHandlerScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_selectionHandlerScheduled)
                runSelectionHandler();
        },
        Qt::QueuedConnection);
}

void SidebarView::runSelectionHandler() {
    m_selectionHandlerScheduled = false;
    // Changes the handler makes itself are handled after it, each with its own before and after.
    for (int round = 0; round < 8; ++round) {
        const QSet<QString> previous = m_lastSelection;
        const QSet<QString> current = m_board->selectedSessionIDs();
        if (previous == current)
            break;
        m_lastSelection = current;
        handleSelectionChange(previous, current);
    }
    m_selectionHandlerScheduled = false;
    syncViewSelection();
    updateFooter();
}

void SidebarView::handleSelectionChange(const QSet<QString>& previous, const QSet<QString>& current) {
    const Provider provider = m_coordinator->providerFilter();
    if (m_window && m_window->boardMode() == BoardMode::plan && !current.isEmpty())
        m_window->setBoardMode(BoardMode::sessions);
    m_board->reconcileSelection(previous);
    // The row of a launch set aside brings that launch back, with its running terminal.
    if (current.size() == 1 && m_board->resumeSetAsideLaunch(*current.cbegin())) {
        m_board->saveSelection(provider);
        return;
    }
    // Choosing another row sets a launch in progress aside rather than dropping it: its agent runs
    // on in its terminal, and a launch no longer matched would have its session resumed in a
    // second agent when chosen later.
    if (const auto& pending = m_board->pendingSession();
        pending && !current.contains(pending->id) && !current.isEmpty())
        m_board->setPendingLaunchAside();
    if (!m_board->isNewSession()) {
        std::optional<QString> key = m_board->primarySelectedSessionKey();
        if (!key && !current.isEmpty())
            key = *std::min_element(current.begin(), current.end());
        if (!key) {
            m_board->selectSession(std::nullopt, true);
        } else {
            const QList<Project> projects = m_coordinator->filteredProjects();
            const QList<AgentSession> pinned = m_coordinator->pinnedSessions();
            if (const AgentSession* session = findSession(projects, pinned, *key)) {
                m_board->activateSession(*session, true);
            } else if (m_showDismissed &&
                       std::any_of(m_coordinator->sessionMonitor()->dismissedSessions().begin(),
                                   m_coordinator->sessionMonitor()->dismissedSessions().end(),
                                   [&](const AgentSession& s) { return sessionKey(s) == *key; })) {
                // Dismissed rows stay chosen, so that they can be restored together; nothing is
                // shown for them in the session pane.
                m_board->setSelectedProjectPath(std::nullopt);
                m_board->setSelectedWorkspacePath(std::nullopt);
                m_board->setActiveTerminalKey(std::nullopt);
            } else {
                m_board->selectSession(std::nullopt, true);
            }
        }
    }
    m_board->saveSelection(provider);
}

void SidebarView::onProviderFilterChanged() {
    const Provider provider = m_coordinator->providerFilter();
    m_providerPicker->setSelection(provider);
    QSet<QString> valid;
    for (const Project& project : m_coordinator->filteredProjects())
        for (const AgentSession& session : project.sessions)
            valid.insert(sessionKey(session));
    for (const AgentSession& session : m_coordinator->pinnedSessions())
        valid.insert(sessionKey(session));
    m_board->switchProviderSelection(provider, valid);
    invalidateRows();
}

void SidebarView::updateProviderPicker() {
    m_providerRow->setVisible(m_coordinator->providerMode() == ProviderMode::both);
}

void SidebarView::showSessionFromPlan(const QString& key) {
    if (m_window)
        m_window->setBoardMode(BoardMode::sessions);
    if (!m_board->selectedSessionIDs().contains(key))
        m_board->setSelectedSessionIDs({key});
}

// ---- filters ----

SidebarFilterValues SidebarView::filterValues() const {
    SidebarFilterValues values;
    values.recency = m_coordinator->sessionMonitor()->recencyFilter();
    values.statuses = m_selectedStatuses;
    values.showDismissed = m_showDismissed;
    values.query = m_filterQuery;
    return values;
}

void SidebarView::setFilterValues(const SidebarFilterValues& values) {
    SessionMonitor* monitor = m_coordinator->sessionMonitor();
    const bool changed = !(values == filterValues());
    if (values.recency != monitor->recencyFilter())
        monitor->setRecencyFilter(values.recency);
    if (values.statuses != m_selectedStatuses || values.query != m_filterQuery)
        ++m_rowsGeneration;
    m_selectedStatuses = values.statuses;
    m_filterQuery = values.query;
    setShowDismissed(values.showDismissed);
    if (changed) {
        scheduleRebuild();
        emit filterValuesChanged();
    }
}

void SidebarView::setShowDismissed(bool show) {
    if (show == m_showDismissed)
        return;
    m_showDismissed = show;
    // Entering or leaving the dismissed view starts with nothing chosen.
    m_board->setSelectedSessionIDs({});
    scheduleRebuild();
    emit filterValuesChanged();
}

void SidebarView::updateFilterBar() {
    const SidebarFilterValues values = filterValues();
    m_filterBar->setFilterQuery(values.query);
    m_filterBar->setHasActiveFilters(hasActiveSessionFilters(values));
    QList<FilterChip> chips;
    for (const SessionFilterChip& chip : sessionFilterChips(values)) {
        const SidebarFilterValues removed = chip.removed;
        chips.append({chip.id, chip.prefix, chip.value, [this, removed] {
                          // Only this chip's filter goes; the others stay as they are now.
                          SidebarFilterValues values = filterValues();
                          values.recency = removed.recency;
                          values.statuses = removed.statuses;
                          values.showDismissed = removed.showDismissed;
                          setFilterValues(values);
                      }});
    }
    m_filterBar->setChips(chips);
}

QMenu* SidebarView::filterMenu() {
    fillFilterMenu(m_filterBar->addFilterMenu());
    return m_filterBar->addFilterMenu();
}

void SidebarView::fillFilterMenu(QMenu* menu) {
    menu->clear();
    const SidebarFilterValues values = filterValues();
    const auto checkable = [menu](QAction* action, bool chosen, const QString& symbol) {
        action->setIcon(menuSymbol(chosen ? QStringLiteral("checkmark") : symbol, menu));
    };
    menu->addSection(QStringLiteral("Time"));
    for (SessionRecency recency : recenciesInMenuOrder()) {
        QAction* action = menu->addAction(rawValue(recency));
        checkable(action, values.recency == recency, QStringLiteral("clock"));
        connect(action, &QAction::triggered, this, [this, recency] {
            // Chosen again, the monitor still refreshes.
            m_coordinator->sessionMonitor()->setRecencyFilter(recency);
        });
    }
    menu->addSection(QStringLiteral("Status"));
    for (SessionState state : sessionStatesInMenuOrder()) {
        QAction* action = menu->addAction(sessionStateLabel(state));
        checkable(action, values.statuses.contains(state), sessionStateSymbol(state));
        connect(action, &QAction::triggered, this,
                [this, state] { setFilterValues(toggleSessionStateFilter(filterValues(), state)); });
    }
    menu->addSection(QStringLiteral("Other"));
    QAction* dismissed = menu->addAction(QStringLiteral("Dismissed"));
    checkable(dismissed, values.showDismissed, QStringLiteral("eye.slash"));
    connect(dismissed, &QAction::triggered, this,
            [this] { setFilterValues(toggleDismissedView(filterValues())); });
    if (hasActiveSessionFilters(values)) {
        menu->addSeparator();
        QAction* clear = menu->addAction(QStringLiteral("Clear All Filters"));
        connect(clear, &QAction::triggered, this,
                [this] { setFilterValues(clearAllSessionFilters(filterValues())); });
    }
}

// ---- menus and their actions ----

void SidebarView::showContextMenu(const QModelIndex& index, const QPoint& globalPos) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QList<SidebarMenuItem> items;
    std::optional<AgentSession> session;
    QString projectPath;
    if (const SidebarSection* section = m_model->sectionAt(index)) {
        if (section->kind != SidebarSectionKind::project) {
            delete menu;
            return;
        }
        items = projectHeaderMenuItems(m_showDismissed);
        projectPath = section->projectPath;
    } else if (const SidebarRow* row = m_model->rowAt(index)) {
        items = sessionMenuItems(row->kind, row->key, m_board->selectedSessionIDs(),
                                 NotificationService::currentSnoozeDuration());
        if (!row->pending)
            session = row->session;
    }
    if (items.isEmpty()) {
        delete menu;
        return;
    }
    const QRect anchor = m_list->visualRect(index);
    for (const SidebarMenuItem& item : items) {
        if (item.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(menuSymbol(item.symbol, menu), item.title);
        const SidebarMenuAction what = item.action;
        connect(action, &QAction::triggered, this, [this, what, session, projectPath, anchor] {
            if (what == SidebarMenuAction::changeIcon)
                showIconPicker(projectPath, anchor);
            else
                performMenuAction(what, session, projectPath);
        });
    }
    menu->popup(globalPos);
}

void SidebarView::performMenuAction(SidebarMenuAction action, const std::optional<AgentSession>& session,
                                    const QString& projectPath) {
    SessionMonitor* monitor = m_coordinator->sessionMonitor();
    using A = SidebarMenuAction;
    switch (action) {
    case A::separator:
        return;
    case A::rename:
        if (session)
            beginRename(*session);
        return;
    case A::pin:
        if (session)
            m_coordinator->pinSession(*session);
        return;
    case A::unpin:
        if (session)
            m_coordinator->unpinSession(*session);
        return;
    case A::dismiss:
        if (session)
            m_coordinator->dismissSession(*session);
        return;
    case A::remindAfterSnooze:
        if (session)
            remindAfterSnooze(*session);
        return;
    case A::remindAt:
        if (session)
            emit reminderRequested(sessionReminderTarget(*session));
        return;
    case A::restore:
        if (session)
            monitor->undismissSession(sessionKey(*session));
        return;
    case A::pinSelection:
        monitor->pinSessions(m_board->selectedSessionIDs());
        return;
    case A::unpinSelection:
        monitor->unpinSessions(m_board->selectedSessionIDs());
        return;
    case A::dismissSelection:
        monitor->dismissSessions(m_board->selectedSessionIDs());
        m_board->setSelectedSessionIDs({});
        m_board->setPrimarySelectedSessionKey(std::nullopt);
        m_board->setSelectedProjectPath(std::nullopt);
        m_board->setSelectedWorkspacePath(std::nullopt);
        m_board->setActiveTerminalKey(std::nullopt);
        return;
    case A::restoreSelection:
        monitor->undismissSessions(m_board->selectedSessionIDs());
        m_board->setSelectedSessionIDs({});
        m_board->setPrimarySelectedSessionKey(std::nullopt);
        return;
    case A::changeIcon: {
        QRect headerRect;
        for (int i = 0; i < m_model->rowCount(); ++i)
            if (m_model->sections().at(i).projectPath == projectPath)
                headerRect = m_list->visualRect(m_model->index(i, 0));
        showIconPicker(projectPath, headerRect);
        return;
    }
    case A::restoreAllInProject:
        monitor->restoreDismissedSessions(projectPath);
        return;
    }
}

void SidebarView::showIconPicker(const QString& projectPath, const QRect& headerRect) {
    if (m_iconPicker)
        m_iconPicker->close();
    m_iconPickerProject = projectPath;
    // The picker opens at the header's trailing edge: an empty widget over the header anchors it.
    auto* anchor = new QWidget(m_list->viewport());
    anchor->setAttribute(Qt::WA_TransparentForMouseEvents);
    anchor->setGeometry(
        QRect(0, headerRect.top(), m_list->viewport()->width(), std::max(1, headerRect.height())));
    anchor->show();
    QPointer<SidebarView> self(this);
    auto* picker =
        new ProjectIconPickerView(projectPath, projectIcon(projectPath, *m_coordinator->preferences()),
                                  [self, projectPath](const std::optional<QString>& icon) {
                                      if (self)
                                          self->applyProjectIcon(icon, projectPath);
                                  });
    m_iconPicker = picker;
    connect(picker, &QObject::destroyed, anchor, &QObject::deleteLater);
    connect(picker, &QObject::destroyed, this, [this, projectPath] {
        if (m_iconPickerProject == projectPath)
            m_iconPickerProject.reset();
    });
    presentProjectIconPicker(picker, anchor);
}

void SidebarView::applyProjectIcon(const std::optional<QString>& icon, const QString& projectPath) {
    setProjectIconOverride(icon, projectPath, *m_coordinator->preferences());
    m_iconCache.clear();
    m_coordinator->sessionMonitor()->refreshSessions();
    scheduleRebuild();
    if (m_iconPicker)
        m_iconPicker->close();
}

ReminderTarget SidebarView::sessionReminderTarget(const AgentSession& session) const {
    ReminderTarget::Session target;
    target.id = session.id;
    target.title = m_coordinator->sessionDisplayTitle(session);
    target.projectName = projectDisplayName(session.projectPath);
    target.projectPath = session.projectPath;
    return ReminderTarget{target};
}

void SidebarView::remindAfterSnooze(const AgentSession& session) {
    // The notification, then the task list while reminder sync is on (a refusal is logged).
    m_coordinator->remindAfterSnooze(sessionReminderTarget(session));
}

void SidebarView::beginRename(const AgentSession& session) {
    m_renameText = session.customName.value_or(QString());
    m_renamingSession = session;
    auto* sheet = new RenameSessionSheet(m_renameText, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &RenameSessionSheet::textEdited, this,
            [this](const QString& text) { m_renameText = text; });
    connect(sheet, &RenameSessionSheet::renameRequested, this, [this](const QString& text) {
        m_renameText = text;
        // The session may have gone while the sheet was open: then nothing is renamed.
        if (const std::optional<AgentSession> renaming = m_renamingSession)
            m_coordinator->renameSession(*renaming, text);
    });
    connect(sheet, &QDialog::finished, this, [this] { m_renamingSession.reset(); });
    sheet->present();
    sheet->setFocus();
}

// ---- new work ----

void SidebarView::updateFooter() {
    const bool hasProject =
        currentProject(*m_board, m_coordinator->sessionMonitor()->projects()).has_value() ||
        !m_coordinator->filteredProjects().isEmpty();
    m_newWork->setNewWorktreeOffered(offersNewWorktree(m_coordinator->showExperimentalWorktrees(),
                                                       m_coordinator->providerFilter(), hasProject));
}

void SidebarView::startNewSession() {
    std::optional<Project> project = currentProject(*m_board, m_coordinator->sessionMonitor()->projects());
    if (!project) {
        const QList<Project> filtered = m_coordinator->filteredProjects();
        if (!filtered.isEmpty())
            project = filtered.constFirst();
    }
    if (!project) {
        openDirectoryForNewSession();
        return;
    }
    m_board->startNewSessionInWorkspace(project->path,
                                        workspacePathForNewSession(*project,
                                                                   m_coordinator->showExperimentalWorktrees(),
                                                                   m_board->workspaceSelections()),
                                        m_coordinator->providerFilter());
}

void SidebarView::startNewWorktree() {
    std::optional<Project> project = currentProject(*m_board, m_coordinator->sessionMonitor()->projects());
    if (!project) {
        const QList<Project> filtered = m_coordinator->filteredProjects();
        if (filtered.isEmpty())
            return;
        project = filtered.constFirst();
    }
    m_board->setShowNewWorktreeSheet(true);
    m_board->setNewWorktreeProjectPath(project->path);
}

void SidebarView::openDirectoryForNewSession() {
    QPointer<SidebarView> self(this);
    openDirectoryChooser(QStringLiteral("Choose a directory to start a new Claude Code session in."),
                         window(), [self](const QString& path) {
                             if (self)
                                 self->startSessionInFolder(path);
                         });
}

void SidebarView::startSessionInFolder(const QString& path) {
    const Provider provider = m_coordinator->providerFilter();
    if (const auto project = projectForPath(path, m_coordinator->sessionMonitor()->projects())) {
        m_board->startNewSessionInWorkspace(
            project->path,
            workspacePathForNewSession(*project, m_coordinator->showExperimentalWorktrees(),
                                       m_board->workspaceSelections()),
            provider);
        return;
    }
    m_board->startNewSessionInFolder(path, provider);
}

} // namespace quorvel
