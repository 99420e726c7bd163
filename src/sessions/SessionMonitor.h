#pragma once

#include "model/AgentSession.h"
#include "model/HookEvent.h"
#include "model/Project.h"
#include "model/SessionRecency.h"
#include "sessions/EventsFileCompaction.h"
#include "sessions/HookEventReplay.h"
#include "sessions/RefreshRecords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class DirectoryWatcher;
class FileChangeJournal;
class FileWatcher;
class Preferences;

// A known session as hook events are matched against it.
struct SessionMatchCandidate {
    AgentSession session;
    Provider provider = Provider::claude;
    QString sessionId;
    QString hookLookupKey;
    QStringList pathCandidates;
};

// The candidates of each agent, each list in the order of the sessions it was built from.
struct CandidatesByProvider {
    QList<SessionMatchCandidate> claude;
    QList<SessionMatchCandidate> codex;

    const QList<SessionMatchCandidate>& of(Provider provider) const {
        return provider == Provider::codex ? codex : claude;
    }
};

// The one store of everything the app knows about coding-agent sessions: the sessions found in
// the agents' files grouped into projects and workspaces, the pinned and dismissed lists, the
// user's choices about sessions, and the hook events taken in. Watchers and a 30-second timer
// keep it current. Refreshes are computed off the main thread, one at a time: a request while one
// runs is kept as one pending refresh that starts when it ends, so every computation is applied
// unless the user's choices changed under it. Main thread only.
class SessionMonitor : public QObject {
    Q_OBJECT
public:
    using StateChangeHandler = std::function<void(const QString& sessionId, Provider provider,
                                                  SessionState state, const QString& projectPath)>;

    static constexpr int orphanHookRetentionLimit = 512;
    static constexpr qint64 orphanHookRetentionWindow = 172800; // seconds

    explicit SessionMonitor(QObject* parent = nullptr);
    ~SessionMonitor() override;

    // Loads the user's choices, refreshes, starts the watchers and the timer, and replays the
    // events file (off the main thread; `hookEventsReplayed` tells when it is in). Runs once;
    // later calls do nothing.
    void startMonitoring();
    // Starts a refresh and returns at once; while one is computing, another one follows it (any
    // number of calls meanwhile make one).
    void refreshSessions();
    // How long a refresh may wait on one file call (a hung mount, a stalled FUSE file) before the
    // refresh is left behind and a new one started that passes over that file until it changes.
    static constexpr std::chrono::milliseconds defaultReadPatience{4000};
    void setReadPatience(std::chrono::milliseconds patience);
    // How long quitting waits for the refresh under way (file calls are refused from then on).
    static constexpr std::chrono::milliseconds kQuitPatience{2000};

    const QList<Project>& projects() const { return m_projects; }
    int totalProjectCount() const { return m_totalProjectCount; }
    QDateTime lastRefresh() const { return m_lastRefresh; }
    const QList<AgentSession>& dismissedSessions() const { return m_dismissedSessions; }
    const QList<AgentSession>& pinnedSessions() const { return m_pinnedSessions; }

    double idleThresholdMinutes() const { return m_idleThresholdMinutes; }
    double stalenessThresholdMinutes() const { return m_stalenessThresholdMinutes; }
    // Takes effect at the next refresh.
    void setStalenessThresholdMinutes(double minutes);
    SessionRecency recencyFilter() const { return m_recencyFilter; }
    // Always refreshes, also when the value is unchanged.
    void setRecencyFilter(SessionRecency recency);

    // Called while hook events are taken in, once per event passed on; the state is running,
    // waitingForInput or completed.
    const StateChangeHandler& onSessionStateChange() const { return m_onSessionStateChange; }
    void setOnSessionStateChange(StateChangeHandler handler);

    const QSet<QString>& dismissedSessionIds() const { return m_dismissedSessionIds; }
    const QSet<QString>& pinnedSessionIds() const { return m_pinnedSessionIds; }
    const QHash<QString, QString>& customNameOverrides() const { return m_customNameOverrides; }
    // Each assignment also writes the value to the user defaults.
    void setDismissedSessionIds(const QSet<QString>& keys);
    void setPinnedSessionIds(const QSet<QString>& keys);
    void setCustomNameOverrides(const QHash<QString, QString>& names);

    // Hook tables (kept in memory only).
    QHash<HookSessionKey, HookEvent> hookEvents() const;
    // The newest event of one session, if any was taken in.
    std::optional<HookEvent> hookEvent(const HookSessionKey& key) const;
    const QList<HookEvent>& orphanHookEvents() const { return m_orphanHookEvents; }
    const QHash<HookSessionKey, SessionState>& previousStates() const { return m_previousStates; }
    const QHash<HookSessionKey, QString>& lastDeliveredEventSignatures() const {
        return m_lastDeliveredEventSignatures;
    }
    quint64 eventsFileOffset() const { return m_eventsFileOffset; }
    // Past this size the events file is compacted (to the newest event of each session, the
    // orphans kept and what was appended since), once it has also doubled since the last time.
    static constexpr qint64 defaultEventsFileSizeLimit = 4 * 1024 * 1024;
    qint64 eventsFileSizeLimit() const { return m_eventsFileSizeLimit; }
    void setEventsFileSizeLimit(qint64 bytes) { m_eventsFileSizeLimit = bytes; }
    bool hasCompletedLegacyMigration() const { return m_hasCompletedLegacyMigration; }
    const QHash<QString, QString>& firstUserMessageCache() const { return m_firstUserMessageCache; }
    const QHash<QString, QString>& sessionMemoryTitleCache() const { return m_sessionMemoryTitleCache; }
    QStringList worktreeWatcherPaths() const;
    bool hasCodexDirectoryWatcher() const { return m_codexDirectoryWatcher != nullptr; }
    // Grows with every computation started and every change of the user's choices (a computation
    // under way then no longer matches them and is not applied).
    int refreshGeneration() const { return m_refreshGeneration; }
    bool isRefreshing() const { return m_refreshRunning; }

    // ~/.vestrel and ~/.vestrel/events.jsonl.
    static QString hookDirectory();
    static QString eventsFilePath();

    // List actions. All take session keys ("<provider>:<session id>") and, but for renaming,
    // write the changed collection and refresh.
    void dismissSession(const QString& key);
    void dismissSessions(const QSet<QString>& keys);
    void undismissSession(const QString& key);
    void undismissSessions(const QSet<QString>& keys);
    void restoreDismissedSessions(const QString& projectPath);
    void pinSession(const QString& key);
    void pinSessions(const QSet<QString>& keys);
    void unpinSession(const QString& key);
    void unpinSessions(const QSet<QString>& keys);
    void renameSession(const QString& key, const QString& name);

    // A branch learned elsewhere for a workspace path; no refresh.
    void updateWorkspaceBranch(const QString& branch, const QString& path);

    // Refresh pipeline.
    RefreshInput makeRefreshInput() const;
    static RefreshOutput computeRefresh(RefreshInput input);
    void applyRefreshOutput(RefreshOutput output);

    // Hook intake.
    void startEventsWatcher();
    // Replays the events file off the main thread; its lines are not delivered. Reads of new
    // lines wait for it.
    void loadExistingHookEvents();
    void readNewHookEvents();
    void storeHookEvent(const HookEvent& event);
    void pruneOrphanHookEvents();
    bool shouldDeliverHookEvent(const HookSessionKey& key, const HookEvent& event, SessionState state) const;
    QList<AgentSession> allKnownSessions() const;

    // Matching of hook events to sessions, and the states of a refresh.
    static QStringList pathCandidates(const AgentSession& session);
    static bool candidateMatchesPath(const QString& path, const SessionMatchCandidate& candidate);
    static bool isCloserInTime(const AgentSession& a, const AgentSession& b, const HookEvent& event);
    static CandidatesByProvider makeCandidates(const QList<AgentSession>& sessions);
    static const SessionMatchCandidate* matchHookEvent(const HookEvent& event,
                                                       const CandidatesByProvider& candidates);
    static std::optional<AgentSession> findSessionForHookEvent(const HookEvent& event,
                                                               const CandidatesByProvider& candidates);
    static std::optional<QString> resolveHookLookupKey(const HookEvent& event,
                                                       const CandidatesByProvider& candidates);
    static QHash<QString, HookEvent>
    collectHookEventsBySessionKey(const QList<AgentSession>& sessions,
                                  const QHash<QString, HookEvent>& hookEvents,
                                  const QList<HookEvent>& orphanHookEvents);
    static QList<AgentSession> deriveSessionStates(QList<AgentSession> sessions,
                                                   const QHash<QString, HookEvent>& eventsByKey,
                                                   const QDateTime& referenceDate,
                                                   double idleThresholdMinutes,
                                                   double stalenessThresholdMinutes);

signals:
    void projectsChanged();
    void totalProjectCountChanged();
    void lastRefreshChanged();
    void dismissedSessionsChanged();
    void pinnedSessionsChanged();
    void stalenessThresholdMinutesChanged();
    void recencyFilterChanged();
    void onSessionStateChangeChanged();
    void dismissedSessionIdsChanged();
    void pinnedSessionIdsChanged();
    void customNameOverridesChanged();
    void hookEventsChanged();
    // The replay of the events file at start is in.
    void hookEventsReplayed();
    // The events file was rewritten to what it still has to say.
    void eventsFileCompacted();
    // Ends of refresh computations: applied, or dropped as "stale" (computed from choices that
    // changed meanwhile; its caches are kept and a fresh computation follows).
    void refreshApplied();
    void refreshDiscarded(const QString& reason);
    // Every branch query of the run started by an applied refresh has answered.
    void workspaceBranchesRefreshed();

private:
    void startDirectoryWatcher();
    void startCodexDirectoryWatcher();
    void updateWorktreeWatchers();
    void refreshWorkspaceBranches();
    void scheduleRefresh();
    void startRefreshComputation();
    void abandonStuckRefresh();
    void keepRefreshCaches(RefreshOutput& output);
    static void releaseOffGuiThread(RefreshOutput output);
    void setProjects(QList<Project> projects);
    void setLastRefresh(const QDateTime& when);
    void setEventsFileOffset(quint64 offset);
    void takeInHookLines(QByteArrayView bytes, bool deliver);
    void applyHookEventReplay(HookEventReplay replay);
    void compactEventsFileIfLarge(qint64 size);
    void applyEventsFileCompaction(const EventsFileCompaction& compaction);
    void watchEventsFile();
    void invalidateCandidates() { m_candidates.reset(); }
    const CandidatesByProvider& candidates();

    std::unique_ptr<Preferences> m_preferences;
    QList<Project> m_projects;
    int m_totalProjectCount = 0;
    QDateTime m_lastRefresh;
    QList<AgentSession> m_dismissedSessions;
    QList<AgentSession> m_pinnedSessions;
    double m_idleThresholdMinutes = 5.0;
    double m_stalenessThresholdMinutes = 120.0;
    SessionRecency m_recencyFilter = SessionRecency::lastDay;
    StateChangeHandler m_onSessionStateChange;
    QSet<QString> m_dismissedSessionIds;
    QSet<QString> m_pinnedSessionIds;
    QHash<QString, QString> m_customNameOverrides;
    std::unique_ptr<DirectoryWatcher> m_directoryWatcher; // ~/.claude
    std::unique_ptr<DirectoryWatcher> m_projectsWatcher;  // ~/.claude/projects
    QMap<QString, DirectoryWatcher*> m_worktreeWatchers;
    // Projects without a ".claude" folder, and when that was last looked at: checked again only
    // every half minute, not on every refresh.
    QHash<QString, qint64> m_worktreeFolderMissingSince;
    std::unique_ptr<FileWatcher> m_eventsWatcher;
    QTimer* m_refreshTimer = nullptr;
    QList<HookEvent> m_orphanHookEvents;
    QHash<HookSessionKey, SessionState> m_previousStates;
    QHash<HookSessionKey, QString> m_lastDeliveredEventSignatures;
    quint64 m_eventsFileOffset = 0;
    quint64 m_eventsFileInode = 0;
    bool m_eventsFileBusy = false;     // a replay or compaction owns the file
    bool m_eventsFileReplayed = false; // the tables hold what the whole file says
    qint64 m_eventsFileSizeLimit = defaultEventsFileSizeLimit;
    qint64 m_compactedEventsSize = 0;
    QTimer* m_compactionRetry = nullptr;
    bool m_hasCompletedLegacyMigration = false;
    QHash<QString, QString> m_firstUserMessageCache;
    QHash<QString, QString> m_sessionMemoryTitleCache;
    QHash<QString, CodexSessionCacheEntry> m_codexSessionCache;
    ClaudeStoreCache m_claudeStoreCache;
    int m_refreshGeneration = 0;
    quint64 m_computation = 0; // the computation whose result is awaited
    std::chrono::milliseconds m_readPatience = defaultReadPatience;
    QTimer* m_readWatchdog = nullptr;
    bool m_refreshRunning = false;
    bool m_refreshPending = false;
    std::unique_ptr<DirectoryWatcher> m_codexDirectoryWatcher;
    bool m_started = false;
    bool m_branchRunActive = false;
    bool m_branchRunPending = false;
    bool m_branchRunChanged = false;
    QHash<QString, HookEvent> m_hookEventsByKeyText; // the hook events under their key's text
    std::optional<CandidatesByProvider> m_candidates;
    std::unique_ptr<FileChangeJournal> m_changeJournal;
};

} // namespace quorvel
