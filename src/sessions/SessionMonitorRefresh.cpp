#include "sessions/SessionMonitor.h"

#include "git/GitService.h"
#include "model/SessionKey.h"
#include "sessions/CustomNames.h"
#include "sessions/FileChangeJournal.h"
#include "sessions/SessionGrouping.h"
#include "sessions/SessionPaths.h"
#include "system/AgentFilePool.h"
#include "system/BlockedReads.h"
#include "system/HomeDirectory.h"
#include "system/Logging.h"
#include "system/Preferences.h"
#include "system/ProjectIcons.h"
#include "system/StartTask.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QHash>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvel {

namespace {

int nextSignpostId() {
    static int last = 0;
    return ++last;
}

QCoro::Task<void>
runWorkspaceBranches(QPointer<SessionMonitor> self, QList<std::tuple<QString, QString, QString>> triples,
                     std::function<void(const QString&, const QString&, const QString&)> store,
                     std::function<void()> finish) {
    for (const auto& [projectId, workspaceId, path] : triples) {
        const std::optional<QString> branch = co_await GitService::currentBranch(path);
        if (!self)
            co_return;
        // The workspace is looked up again: the list may have been replaced while git ran.
        if (branch)
            store(projectId, workspaceId, *branch);
    }
    if (self)
        finish();
}

// A project equal to the one listed before takes that one's storage, so that the monitor and
// the views comparing it with what they hold find it unchanged at once instead of session by
// session.
void keepUnchangedProjects(QList<Project>& projects, const QList<Project>& previous) {
    QHash<QString, qsizetype> previousAt;
    previousAt.reserve(previous.size());
    for (qsizetype i = 0; i < previous.size(); ++i)
        previousAt.insert(previous.at(i).id, i);
    for (Project& project : projects) {
        const auto at = previousAt.constFind(project.id);
        if (at == previousAt.constEnd())
            continue;
        const Project& old = previous.at(*at);
        if (old.path == project.path && old == project)
            project = old;
    }
}

} // namespace

RefreshInput SessionMonitor::makeRefreshInput() const {
    RefreshInput input;
    input.dismissedSessionIds = m_dismissedSessionIds;
    input.pinnedSessionIds = m_pinnedSessionIds;
    input.customNameOverrides = m_customNameOverrides;
    input.recencyCutoffDate = cutoffDate(m_recencyFilter);
    input.idleThresholdMinutes = m_idleThresholdMinutes;
    input.stalenessThresholdMinutes = m_stalenessThresholdMinutes;
    input.hookEvents = m_hookEventsByKeyText;
    input.orphanHookEvents = m_orphanHookEvents;
    input.hasCompletedLegacyMigration = m_hasCompletedLegacyMigration;
    for (const Project& project : m_projects) {
        for (const Workspace& workspace : project.workspaces) {
            if (workspace.currentBranch)
                input.branchSnapshot.insert(workspacePathKey(workspace.path), *workspace.currentBranch);
        }
    }
    input.codexSessionCache = m_codexSessionCache;
    input.firstUserMessageCache = m_firstUserMessageCache;
    input.sessionMemoryTitleCache = m_sessionMemoryTitleCache;
    input.refreshDate = QDateTime::currentDateTimeUtc();
    input.home = homeDirectory();
    input.claudeStoreCache = m_claudeStoreCache;
    input.journal = m_changeJournal->view();
    input.previousProjects = m_projects;
    return input;
}

RefreshOutput SessionMonitor::computeRefresh(RefreshInput input) {
    RefreshOutput output;
    output.codexSessionCache = std::move(input.codexSessionCache);
    output.firstUserMessageCache = std::move(input.firstUserMessageCache);
    output.sessionMemoryTitleCache = std::move(input.sessionMemoryTitleCache);
    output.claudeStoreCache = std::move(input.claudeStoreCache);

    ChangeJournalUse journal{&input.journal, {}};
    // The Codex sessions are read first, so that the list of all sessions is made once with room
    // for them: grown after, every session would move into memory the system faults in afresh.
    QList<AgentSession> codex = loadCodexSessions(
        input.customNameOverrides, output.codexSessionCache, output.firstUserMessageCache, input.refreshDate,
        input.idleThresholdMinutes, input.stalenessThresholdMinutes, input.home, &journal);
    QList<AgentSession> sessions = loadClaudeSessions(
        input.customNameOverrides, output.firstUserMessageCache, output.sessionMemoryTitleCache,
        input.refreshDate, input.idleThresholdMinutes, input.stalenessThresholdMinutes, input.home,
        &output.claudeStoreCache, &journal, codex.size());
    sessions.append(std::move(codex));
    output.journalFolders = std::move(journal.folders);

    output.dismissedSessionIds = std::move(input.dismissedSessionIds);
    output.pinnedSessionIds = std::move(input.pinnedSessionIds);
    output.customNameOverrides = std::move(input.customNameOverrides);
    output.hasCompletedLegacyMigration = input.hasCompletedLegacyMigration;
    migrateLegacySessionKeys(sessions, output.dismissedSessionIds, output.pinnedSessionIds,
                             output.customNameOverrides, output.hasCompletedLegacyMigration);
    sessions = applyCustomNameOverrides(std::move(sessions), output.customNameOverrides);

    const QHash<QString, HookEvent> eventsByKey =
        collectHookEventsBySessionKey(sessions, input.hookEvents, input.orphanHookEvents);
    sessions = deriveSessionStates(std::move(sessions), eventsByKey, input.refreshDate,
                                   input.idleThresholdMinutes, input.stalenessThresholdMinutes);

    // Dismissed and pinned sessions are moved out and the rest closed up in place: a second list
    // of every session would be more fresh memory for the cold refresh to fault in.
    QSet<QString> projectPaths;
    const bool anyChoices = !output.dismissedSessionIds.isEmpty() || !output.pinnedSessionIds.isEmpty();
    qsizetype listedCount = 0;
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        AgentSession& session = sessions[i];
        const QString key = anyChoices ? sessionKey(session) : QString();
        if (anyChoices && output.dismissedSessionIds.contains(key)) {
            output.dismissedSessions.append(std::move(session));
            continue;
        }
        projectPaths.insert(parentProjectPath(session.projectPath));
        if (anyChoices && output.pinnedSessionIds.contains(key)) {
            output.pinnedSessions.append(std::move(session));
            continue;
        }
        if (listedCount != i)
            sessions[listedCount] = std::move(session);
        ++listedCount;
    }
    sessions.resize(listedCount);
    QList<AgentSession> listed = std::move(sessions);
    sortSessionsByLastActive(output.dismissedSessions);
    sortSessionsByLastActive(output.pinnedSessions);
    output.totalProjectCount = int(projectPaths.size());

    if (input.recencyCutoffDate) {
        // Compared as instants: the cut-off is a local time, the sessions' times are UTC.
        const qint64 cutoff = input.recencyCutoffDate->toMSecsSinceEpoch();
        listed.removeIf([cutoff](const AgentSession& session) {
            return session.lastActive.toMSecsSinceEpoch() < cutoff;
        });
    }
    output.projects = groupSessionsIntoProjects(std::move(listed), eventsByKey, input.branchSnapshot);
    keepUnchangedProjects(output.projects, input.previousProjects);
    output.refreshDate = input.refreshDate;
    return output;
}

void SessionMonitor::refreshSessions() {
    // One computation at a time: starting one per trigger would throw each away when the next
    // arrives, and while agents write none would ever be applied.
    if (m_refreshRunning) {
        m_refreshPending = true;
        return;
    }
    startRefreshComputation();
}

void SessionMonitor::startRefreshComputation() {
    const int signpost = nextSignpostId();
    QElapsedTimer elapsed;
    elapsed.start();
    qCDebug(lcSessionMonitor) << "Monitor Refresh begin" << signpost;

    startCodexDirectoryWatcher();
    const int generation = ++m_refreshGeneration;
    const quint64 computation = ++m_computation;
    m_refreshRunning = true;
    m_readWatchdog->start();
    m_refreshPending = false;
    RefreshInput input = makeRefreshInput();

    auto* watcher = new QFutureWatcher<RefreshOutput>();
    QPointer<SessionMonitor> self(this);
    connect(
        watcher, &QFutureWatcherBase::finished, watcher,
        [watcher, self, generation, computation, signpost, elapsed] {
            watcher->deleteLater();
            if (!self) {
                qCDebug(lcSessionMonitor) << "Monitor Refresh end" << signpost << elapsed.elapsed() << "ms"
                                          << "discarded=no-self";
                return;
            }
            if (self->m_computation != computation) {
                // Left behind while stuck on a file; another computation took its place.
                releaseOffGuiThread(watcher->result());
                qCDebug(lcSessionMonitor) << "Monitor Refresh end" << signpost << elapsed.elapsed() << "ms"
                                          << "discarded=abandoned";
                return;
            }
            self->m_readWatchdog->stop();
            self->m_refreshRunning = false;
            RefreshOutput output = watcher->result();
            if (self->m_refreshGeneration != generation) {
                // The user's choices changed under it: its lists would undo them. What it read from
                // the files still holds, and a fresh computation follows.
                self->keepRefreshCaches(output);
                releaseOffGuiThread(std::move(output));
                self->m_refreshPending = true;
                qCDebug(lcSessionMonitor) << "Monitor Refresh end" << signpost << elapsed.elapsed() << "ms"
                                          << "discarded=stale";
                emit self->refreshDiscarded(QStringLiteral("discarded=stale"));
            } else {
                self->applyRefreshOutput(std::move(output));
                qCDebug(lcSessionMonitor) << "Monitor Refresh end" << signpost << elapsed.elapsed() << "ms";
                if (self)
                    emit self->refreshApplied();
            }
            if (self && self->m_refreshPending && !self->m_refreshRunning)
                self->startRefreshComputation();
        });
    watcher->setFuture(QtConcurrent::run(
        &agentFilePool(), [input = std::move(input)]() mutable { return computeRefresh(std::move(input)); }));
}

void SessionMonitor::abandonStuckRefresh() {
    if (!m_refreshRunning) {
        m_readWatchdog->stop();
        return;
    }
    const QList<QByteArray> stuck = BlockedReads::abandonCallsOlderThan(m_readPatience);
    if (stuck.isEmpty())
        return; // slow, but moving
    for (const QByteArray& path : stuck)
        qCWarning(lcSessionMonitor).noquote()
            << "Reading" << QFile::decodeName(path) << "did not finish within" << m_readPatience.count()
            << "ms: passed over until it changes";
    // The stuck thread is left to its call; its result will be dropped. Another thread takes over.
    QThreadPool& pool = agentFilePool();
    pool.setMaxThreadCount(pool.maxThreadCount() + 1);
    m_refreshRunning = false;
    startRefreshComputation();
}

void SessionMonitor::keepRefreshCaches(RefreshOutput& output) {
    // Only one computation runs at a time, so its caches are the newest there are. The old ones
    // are swapped into `output`, which the caller lets go of off the GUI thread.
    std::swap(m_codexSessionCache, output.codexSessionCache);
    std::swap(m_firstUserMessageCache, output.firstUserMessageCache);
    std::swap(m_sessionMemoryTitleCache, output.sessionMemoryTitleCache);
    std::swap(m_claudeStoreCache, output.claudeStoreCache);
    m_changeJournal->watchFolders(output.journalFolders);
}

void SessionMonitor::releaseOffGuiThread(RefreshOutput output) {
    // Freeing thousands of sessions' worth of old caches is a few milliseconds the GUI thread
    // does not need to spend; the records are plain values, safe to free anywhere.
    QThreadPool::globalInstance()->start(
        [output = std::move(output)]() mutable { RefreshOutput gone = std::move(output); });
}

void SessionMonitor::applyRefreshOutput(RefreshOutput output) {
    if (output.dismissedSessionIds != m_dismissedSessionIds)
        setDismissedSessionIds(output.dismissedSessionIds);
    if (output.pinnedSessionIds != m_pinnedSessionIds)
        setPinnedSessionIds(output.pinnedSessionIds);
    if (output.customNameOverrides != m_customNameOverrides)
        setCustomNameOverrides(output.customNameOverrides);
    m_hasCompletedLegacyMigration = output.hasCompletedLegacyMigration;
    if (output.dismissedSessions != m_dismissedSessions) {
        m_dismissedSessions = std::move(output.dismissedSessions);
        invalidateCandidates();
        emit dismissedSessionsChanged();
    }
    if (output.pinnedSessions != m_pinnedSessions) {
        m_pinnedSessions = std::move(output.pinnedSessions);
        invalidateCandidates();
        emit pinnedSessionsChanged();
    }
    setProjects(std::move(output.projects));
    if (output.totalProjectCount != m_totalProjectCount) {
        m_totalProjectCount = output.totalProjectCount;
        emit totalProjectCountChanged();
    }
    keepRefreshCaches(output);

    QStringList paths;
    for (const Project& project : std::as_const(m_projects))
        paths.append(project.path);
    reconcileProjectIcons(paths, *m_preferences);

    updateWorktreeWatchers();
    setLastRefresh(output.refreshDate);
    releaseOffGuiThread(std::move(output));
    QPointer<SessionMonitor> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->refreshWorkspaceBranches();
        },
        Qt::QueuedConnection);
}

void SessionMonitor::refreshWorkspaceBranches() {
    // One git query per workspace, one after another. A run that is still waiting on git is not
    // doubled: the next run starts when it ends.
    if (m_branchRunActive) {
        m_branchRunPending = true;
        return;
    }
    QList<std::tuple<QString, QString, QString>> triples;
    for (const Project& project : std::as_const(m_projects)) {
        for (const Workspace& workspace : project.workspaces)
            triples.append({project.id, workspace.id, workspace.path});
    }
    if (triples.isEmpty()) {
        emit workspaceBranchesRefreshed();
        return;
    }
    m_branchRunActive = true;
    QPointer<SessionMonitor> self(this);
    auto store = [self](const QString& projectId, const QString& workspaceId, const QString& branch) {
        if (!self)
            return;
        // Looked up read-only: the list is shared with the views, and a branch that stayed the
        // same must not copy it. Only a change is written.
        const QList<Project>& projects = std::as_const(self->m_projects);
        for (qsizetype p = 0; p < projects.size(); ++p) {
            if (projects.at(p).id != projectId)
                continue;
            const QList<Workspace>& workspaces = projects.at(p).workspaces;
            for (qsizetype w = 0; w < workspaces.size(); ++w) {
                if (workspaces.at(w).id != workspaceId)
                    continue;
                if (workspaces.at(w).currentBranch != branch) {
                    self->m_projects[p].workspaces[w].currentBranch = branch;
                    self->m_branchRunChanged = true;
                    emit self->projectsChanged();
                }
                return;
            }
            return;
        }
    };
    auto finish = [self] {
        if (!self)
            return;
        self->m_branchRunActive = false;
        if (self->m_branchRunChanged)
            self->setLastRefresh(QDateTime::currentDateTimeUtc());
        self->m_branchRunChanged = false;
        emit self->workspaceBranchesRefreshed();
        if (self->m_branchRunPending) {
            self->m_branchRunPending = false;
            self->refreshWorkspaceBranches();
        }
    };
    startTask(this, "read the workspaces' branches",
              runWorkspaceBranches(self, std::move(triples), std::move(store), std::move(finish)));
}

} // namespace quorvel
