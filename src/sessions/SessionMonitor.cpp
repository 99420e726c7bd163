#include "sessions/SessionMonitor.h"

#include "model/SessionKey.h"
#include "model/SettingsKeys.h"
#include "sessions/FileChangeJournal.h"
#include "sessions/SessionPaths.h"
#include "system/AgentFilePool.h"
#include "system/DirectoryWatcher.h"
#include "system/FileWatcher.h"
#include "system/HomeDirectory.h"
#include "system/Preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMetaType>

namespace quorvel {

namespace {

// A stored array of strings as a set; anything else is empty.
QSet<QString> storedKeySet(const QVariant& value) {
    QSet<QString> keys;
    if (value.typeId() == QMetaType::QStringList) {
        const QStringList list = value.toStringList();
        return QSet<QString>(list.begin(), list.end());
    }
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    for (const QVariant& item : value.toList()) {
        if (item.typeId() != QMetaType::QString)
            return {};
        keys.insert(item.toString());
    }
    return keys;
}

// A stored dictionary whose values are all strings; anything else is empty.
QHash<QString, QString> storedNames(const QVariant& value) {
    if (value.typeId() != QMetaType::QVariantMap && value.typeId() != QMetaType::QVariantHash)
        return {};
    QHash<QString, QString> names;
    const QVariantMap map = value.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            return {};
        names.insert(it.key(), it.value().toString());
    }
    return names;
}

QVariant keySetValue(const QSet<QString>& keys) {
    return QStringList(keys.begin(), keys.end());
}

QVariant namesValue(const QHash<QString, QString>& names) {
    QVariantMap map;
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

} // namespace

SessionMonitor::SessionMonitor(QObject* parent)
    : QObject(parent)
    , m_preferences(std::make_unique<Preferences>())
    , m_lastRefresh(QDateTime::currentDateTimeUtc())
    , m_changeJournal(std::make_unique<FileChangeJournal>()) {
    m_readWatchdog = new QTimer(this);
    m_readWatchdog->setInterval(int(m_readPatience.count()));
    connect(m_readWatchdog, &QTimer::timeout, this, &SessionMonitor::abandonStuckRefresh);
    // Reading ends at quit: no refresh keeps the app waiting for a file.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [] { finishAgentFileWork(kQuitPatience); });
}

void SessionMonitor::setReadPatience(std::chrono::milliseconds patience) {
    m_readPatience = patience;
    m_readWatchdog->setInterval(int(patience.count()));
}

SessionMonitor::~SessionMonitor() {
    for (DirectoryWatcher* watcher : std::as_const(m_worktreeWatchers))
        watcher->stop();
}

QString SessionMonitor::hookDirectory() {
    return homePath(QStringLiteral(".vestrel"));
}

QString SessionMonitor::eventsFilePath() {
    return hookDirectory() + QLatin1String("/events.jsonl");
}

QStringList SessionMonitor::worktreeWatcherPaths() const {
    return m_worktreeWatchers.keys();
}

void SessionMonitor::setStalenessThresholdMinutes(double minutes) {
    if (minutes == m_stalenessThresholdMinutes)
        return;
    m_stalenessThresholdMinutes = minutes;
    emit stalenessThresholdMinutesChanged();
}

void SessionMonitor::setRecencyFilter(SessionRecency recency) {
    if (recency != m_recencyFilter) {
        m_recencyFilter = recency;
        emit recencyFilterChanged();
    }
    refreshSessions();
}

void SessionMonitor::setOnSessionStateChange(StateChangeHandler handler) {
    m_onSessionStateChange = std::move(handler);
    emit onSessionStateChangeChanged();
}

void SessionMonitor::setDismissedSessionIds(const QSet<QString>& keys) {
    const bool changed = keys != m_dismissedSessionIds;
    m_dismissedSessionIds = keys;
    m_preferences->setValue(QLatin1String(kDismissedSessionIdsKey), keySetValue(keys));
    if (changed) {
        ++m_refreshGeneration; // a computation under way carries the old choices
        emit dismissedSessionIdsChanged();
    }
}

void SessionMonitor::setPinnedSessionIds(const QSet<QString>& keys) {
    const bool changed = keys != m_pinnedSessionIds;
    m_pinnedSessionIds = keys;
    m_preferences->setValue(QLatin1String(kPinnedSessionIdsKey), keySetValue(keys));
    if (changed) {
        ++m_refreshGeneration; // a computation under way carries the old choices
        emit pinnedSessionIdsChanged();
    }
}

void SessionMonitor::setCustomNameOverrides(const QHash<QString, QString>& names) {
    const bool changed = names != m_customNameOverrides;
    m_customNameOverrides = names;
    m_preferences->setValue(QLatin1String(kSessionCustomNamesKey), namesValue(names));
    if (changed) {
        ++m_refreshGeneration; // a computation under way carries the old choices
        emit customNameOverridesChanged();
    }
}

void SessionMonitor::setProjects(QList<Project> projects) {
    if (projects == m_projects)
        return;
    m_projects = std::move(projects);
    invalidateCandidates();
    emit projectsChanged();
}

void SessionMonitor::setLastRefresh(const QDateTime& when) {
    if (when == m_lastRefresh)
        return;
    m_lastRefresh = when;
    emit lastRefreshChanged();
}

void SessionMonitor::startMonitoring() {
    if (m_started)
        return;
    m_started = true;
    setDismissedSessionIds(storedKeySet(m_preferences->value(QLatin1String(kDismissedSessionIdsKey))));
    setPinnedSessionIds(storedKeySet(m_preferences->value(QLatin1String(kPinnedSessionIdsKey))));
    setCustomNameOverrides(storedNames(m_preferences->value(QLatin1String(kSessionCustomNamesKey))));
    refreshSessions();
    startDirectoryWatcher();
    startEventsWatcher();
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(30000);
    connect(m_refreshTimer, &QTimer::timeout, this, &SessionMonitor::refreshSessions);
    m_refreshTimer->start();
    loadExistingHookEvents();
}

void SessionMonitor::scheduleRefresh() {
    // Watchers only schedule: the refresh starts in a later turn of the event loop, never
    // inside the watcher's own callback.
    QMetaObject::invokeMethod(this, &SessionMonitor::refreshSessions, Qt::QueuedConnection);
}

void SessionMonitor::startDirectoryWatcher() {
    // Only as deep as the refresh reads: the history in "~/.claude", the transcripts in the
    // project folders of "~/.claude/projects". Every folder below (session folders, the agent's
    // other stores) would cost one of the user's inotify watches each; a summary written down
    // there is seen at the next periodic refresh.
    QPointer<SessionMonitor> self(this);
    auto schedule = [self] {
        if (self)
            self->scheduleRefresh();
    };
    if (!m_directoryWatcher || !m_directoryWatcher->isRunning())
        m_directoryWatcher =
            std::make_unique<DirectoryWatcher>(homePath(QStringLiteral(".claude")), 0.5, 0, schedule);
    if (!m_projectsWatcher || !m_projectsWatcher->isRunning())
        m_projectsWatcher = std::make_unique<DirectoryWatcher>(homePath(QStringLiteral(".claude/projects")),
                                                               0.5, 1, schedule);
}

void SessionMonitor::startCodexDirectoryWatcher() {
    // A folder cannot be watched before it exists: a "~/.claude" or its projects folder made
    // after the start gets its watcher at the next refresh.
    if (m_directoryWatcher && (!m_directoryWatcher->isRunning() || !m_projectsWatcher->isRunning()) &&
        QFileInfo::exists(homePath(QStringLiteral(".claude"))))
        startDirectoryWatcher();
    if (m_codexDirectoryWatcher)
        return;
    const QString folder = homePath(QStringLiteral(".codex/sessions"));
    if (!QFileInfo::exists(folder))
        return;
    QPointer<SessionMonitor> self(this);
    // Rollouts sit in year/month/day folders.
    m_codexDirectoryWatcher = std::make_unique<DirectoryWatcher>(folder, 2.0, 3, [self] {
        if (self)
            self->scheduleRefresh();
    });
}

void SessionMonitor::updateWorktreeWatchers() {
    QSet<QString> current;
    for (const Project& project : std::as_const(m_projects))
        current.insert(project.path);
    for (auto it = m_worktreeWatchers.begin(); it != m_worktreeWatchers.end();) {
        if (current.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->stop();
        delete it.value();
        it = m_worktreeWatchers.erase(it);
    }
    const QString home = homeDirectory();
    QPointer<SessionMonitor> self(this);
    constexpr qint64 kRecheckMs = 30'000;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (auto it = m_worktreeFolderMissingSince.begin(); it != m_worktreeFolderMissingSince.end();)
        it = current.contains(it.key()) ? std::next(it) : m_worktreeFolderMissingSince.erase(it);
    for (const QString& path : std::as_const(current)) {
        if (m_worktreeWatchers.contains(path))
            continue;
        if (const auto missing = m_worktreeFolderMissingSince.constFind(path);
            missing != m_worktreeFolderMissingSince.cend() && now - *missing < kRecheckMs)
            continue;
        const QString worktrees = path + QLatin1String("/.claude/worktrees");
        if (!QFileInfo::exists(worktrees)) {
            if (!QFileInfo::exists(path + QLatin1String("/.claude"))) {
                m_worktreeFolderMissingSince.insert(path, now);
                continue;
            }
            // The home folder's ".claude" is the agent's own configuration folder: nothing is
            // created in there.
            if (QDir::cleanPath(path) == home)
                continue;
            QDir().mkpath(worktrees);
        }
        m_worktreeFolderMissingSince.remove(path);
        // The worktrees and their top folders only: every folder of every checkout in there
        // (dependencies, build output) would cost the user's inotify watches and a walk here.
        m_worktreeWatchers.insert(path, new DirectoryWatcher(
                                            worktrees, 1.0, 1,
                                            [self] {
                                                if (self)
                                                    self->scheduleRefresh();
                                            },
                                            this));
    }
}

} // namespace quorvel
