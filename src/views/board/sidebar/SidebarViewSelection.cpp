#include "views/board/sidebar/SidebarView.h"

#include "app/DirectoryChooser.h"
#include "app/MenuBarViewModel.h"
#include "app/QuorvelBoardViewModel.h"
#include "model/SessionKey.h"
#include "sessions/SessionMonitor.h"
#include "views/board/BoardWindow.h"
#include "views/board/sidebar/ProviderPicker.h"
#include "views/board/sidebar/SidebarListModel.h"
#include "views/board/sidebar/SidebarListView.h"
#include "views/board/sidebar/SidebarNewWork.h"
#include "views/board/sidebar/SidebarNewWorkControls.h"

#include <algorithm>

namespace quorvel {

namespace {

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
    const Provider provider = m_coordinator->settings()->providerFilter();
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
    const Provider provider = m_coordinator->settings()->providerFilter();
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
    m_providerRow->setVisible(m_coordinator->settings()->providerMode() == ProviderMode::both);
}

void SidebarView::showSessionFromPlan(const QString& key) {
    if (m_window)
        m_window->setBoardMode(BoardMode::sessions);
    if (!m_board->selectedSessionIDs().contains(key))
        m_board->setSelectedSessionIDs({key});
    // Shown from the plan at the user's click: its terminal takes the keys.
    if (m_window)
        m_window->focusTerminalWhenShown(key);
}

// ---- new work ----

void SidebarView::updateFooter() {
    const bool hasProject =
        currentProject(*m_board, m_coordinator->sessionMonitor()->projects(), setApartSessions())
            .has_value() ||
        !m_coordinator->filteredProjects().isEmpty();
    m_newWork->setNewWorktreeOffered(offersNewWorktree(m_coordinator->settings()->showExperimentalWorktrees(),
                                                       m_coordinator->settings()->providerFilter(),
                                                       hasProject));
}

void SidebarView::startNewSession() {
    std::optional<Project> project =
        currentProject(*m_board, m_coordinator->sessionMonitor()->projects(), setApartSessions());
    if (!project) {
        const QList<Project> filtered = m_coordinator->filteredProjects();
        if (!filtered.isEmpty())
            project = filtered.constFirst();
    }
    if (!project) {
        openDirectoryForNewSession();
        return;
    }
    m_board->startNewSessionInWorkspace(
        project->path,
        workspacePathForNewSession(*project, m_coordinator->settings()->showExperimentalWorktrees(),
                                   m_board->workspaceSelections()),
        m_coordinator->settings()->providerFilter());
}

void SidebarView::startNewWorktree() {
    std::optional<Project> project =
        currentProject(*m_board, m_coordinator->sessionMonitor()->projects(), setApartSessions());
    if (!project) {
        const QList<Project> filtered = m_coordinator->filteredProjects();
        if (filtered.isEmpty())
            return;
        project = filtered.constFirst();
    }
    m_board->setShowNewWorktreeSheet(true);
    m_board->setNewWorktreeProjectPath(project->path);
}

QList<AgentSession> SidebarView::setApartSessions() const {
    const SessionMonitor* monitor = m_coordinator->sessionMonitor();
    return monitor->pinnedSessions() + monitor->dismissedSessions();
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
    const Provider provider = m_coordinator->settings()->providerFilter();
    if (const auto project = projectForPath(path, m_coordinator->sessionMonitor()->projects())) {
        m_board->startNewSessionInWorkspace(
            project->path,
            workspacePathForNewSession(*project, m_coordinator->settings()->showExperimentalWorktrees(),
                                       m_board->workspaceSelections()),
            provider);
        return;
    }
    m_board->startNewSessionInFolder(path, provider);
}

} // namespace quorvel
