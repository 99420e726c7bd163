#include "sessions/SessionMonitor.h"

#include "model/SessionKey.h"
#include "sessions/AgentFileText.h"
#include "sessions/FileStamp.h"
#include "sessions/HookLineDecoding.h"
#include "system/FileWatcher.h"

#include <QDir>
#include <QFile>

namespace quorvel {

namespace {

SessionState stateForEvent(HookEvent::EventType type) {
    switch (type) {
    case HookEvent::EventType::sessionStart:
        return SessionState::running;
    case HookEvent::EventType::notification:
    case HookEvent::EventType::userPromptSubmit:
        return SessionState::waitingForInput;
    case HookEvent::EventType::stop:
        return SessionState::completed;
    }
    return SessionState::running;
}

QString eventSignature(const HookEvent& event) {
    return rawValue(event.event) + QLatin1Char(':') + QString::number(event.timestamp);
}

// Makes sure the hook folder and an events file exist; failures are left for the next read.
void ensureEventsFile(const QString& path) {
    QDir().mkpath(SessionMonitor::hookDirectory());
    if (!QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.close();
    }
}

// A deleted or moved file is made again at once, so the hook helper finds it.
constexpr FileWatcher::Events kEventsFileChanges =
    FileWatcher::Write | FileWatcher::Delete | FileWatcher::Rename;

} // namespace

void SessionMonitor::setEventsFileOffset(quint64 offset) {
    if (offset != m_eventsFileOffset)
        m_eventsFileOffset = offset;
}

void SessionMonitor::startEventsWatcher() {
    const QString path = eventsFilePath();
    ensureEventsFile(path);
    if (const auto stamp = fileStamp(path)) {
        setEventsFileOffset(quint64(stamp->size));
        m_eventsFileInode = stamp->inode;
    }
    QPointer<SessionMonitor> self(this);
    m_eventsWatcher = FileWatcher::create(path, kEventsFileChanges, [self] {
        if (self)
            QMetaObject::invokeMethod(self, &SessionMonitor::readNewHookEvents, Qt::QueuedConnection);
    });
}

void SessionMonitor::loadExistingHookEvents() {
    QFile file(eventsFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const auto stamp = fileStamp(eventsFilePath());
    const QByteArray bytes = file.readAll();
    // A last line still being written is left for the next read.
    const QByteArrayView complete = QByteArrayView(bytes).first(bytes.lastIndexOf('\n') + 1);
    takeInHookLines(complete, false);
    setEventsFileOffset(quint64(complete.size()));
    if (stamp)
        m_eventsFileInode = stamp->inode;
}

void SessionMonitor::readNewHookEvents() {
    const QString path = eventsFilePath();
    const auto stamp = fileStamp(path);
    if (!stamp) {
        // The file was deleted: start a new one, read from its beginning, and watch it.
        ensureEventsFile(path);
        setEventsFileOffset(0);
        if (const auto created = fileStamp(path))
            m_eventsFileInode = created->inode;
        if (!m_eventsWatcher) {
            QPointer<SessionMonitor> self(this);
            m_eventsWatcher = FileWatcher::create(path, kEventsFileChanges, [self] {
                if (self)
                    QMetaObject::invokeMethod(self, &SessionMonitor::readNewHookEvents, Qt::QueuedConnection);
            });
        }
        return;
    }
    // A replaced or shortened file is read again from its beginning.
    if (stamp->inode != m_eventsFileInode || quint64(stamp->size) < m_eventsFileOffset) {
        m_eventsFileInode = stamp->inode;
        setEventsFileOffset(0);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(qint64(m_eventsFileOffset)))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    // Only whole lines are taken; an unfinished last line waits for the rest of it.
    const qsizetype complete = bytes.lastIndexOf('\n') + 1;
    if (complete == 0)
        return;
    setEventsFileOffset(m_eventsFileOffset + quint64(complete));
    takeInHookLines(QByteArrayView(bytes).first(complete), true);
    refreshSessions();
}

const CandidatesByProvider& SessionMonitor::candidates() {
    if (!m_candidates)
        m_candidates = makeCandidates(allKnownSessions());
    return *m_candidates;
}

void SessionMonitor::takeInHookLines(QByteArrayView bytes, bool deliver) {
    // A copy: the handler may change the monitor and drop the cached candidates meanwhile.
    const CandidatesByProvider batchCandidates = deliver ? candidates() : CandidatesByProvider{};
    bool stored = false;
    forEachLine(bytes, [&](QByteArrayView line) {
        // Bad bytes or a bad line cost only that line.
        if (!isValidUtf8(line))
            return true;
        const auto event = decodeHookLine(line);
        if (!event)
            return true;
        storeHookEvent(*event);
        stored = true;
        if (!deliver)
            return true;
        const SessionState state = stateForEvent(event->event);
        HookSessionKey key;
        QString sessionId;
        Provider provider = Provider::claude;
        QString projectPath;
        if (const SessionMatchCandidate* match = matchHookEvent(*event, batchCandidates)) {
            key = HookSessionKey{match->session.provider, match->session.id};
            sessionId = match->session.id;
            provider = match->session.provider;
            projectPath = match->session.projectPath;
        } else {
            const auto eventKey = event->hookSessionKey();
            if (!eventKey)
                return true;
            key = *eventKey;
            sessionId = eventKey->sessionId;
            provider = event->provider.value_or(Provider::claude);
            projectPath = event->cwd ? event->cwd->trimmed() : QString();
        }
        if (!shouldDeliverHookEvent(key, *event, state))
            return true;
        m_previousStates.insert(key, state);
        m_lastDeliveredEventSignatures.insert(key, eventSignature(*event));
        if (m_onSessionStateChange)
            m_onSessionStateChange(sessionId, provider, state, projectPath);
        return true;
    });
    if (stored)
        emit hookEventsChanged();
}

QHash<HookSessionKey, HookEvent> SessionMonitor::hookEvents() const {
    QHash<HookSessionKey, HookEvent> events;
    for (const HookEvent& event : m_hookEventsByKeyText)
        events.insert(*event.hookSessionKey(), event);
    return events;
}

void SessionMonitor::storeHookEvent(const HookEvent& event) {
    if (const auto id = event.normalizedSessionId()) {
        const QString key =
            (event.provider == Provider::codex ? QStringLiteral("codex:") : QStringLiteral("claude:")) + *id;
        m_hookEventsByKeyText.insert(key, event);
        return;
    }
    m_orphanHookEvents.append(event);
    pruneOrphanHookEvents();
}

void SessionMonitor::pruneOrphanHookEvents() {
    const qint64 oldest = QDateTime::currentSecsSinceEpoch() - orphanHookRetentionWindow;
    m_orphanHookEvents.removeIf([oldest](const HookEvent& event) { return event.timestamp < oldest; });
    if (m_orphanHookEvents.size() > orphanHookRetentionLimit)
        m_orphanHookEvents.remove(0, m_orphanHookEvents.size() - orphanHookRetentionLimit);
}

bool SessionMonitor::shouldDeliverHookEvent(const HookSessionKey& key, const HookEvent& event,
                                            SessionState state) const {
    const auto signature = m_lastDeliveredEventSignatures.constFind(key);
    if (signature != m_lastDeliveredEventSignatures.constEnd() && *signature == eventSignature(event))
        return false;
    if (event.event == HookEvent::EventType::notification && event.provider == Provider::codex)
        return true;
    const auto previous = m_previousStates.constFind(key);
    if (previous != m_previousStates.constEnd() && *previous == state)
        return false;
    return true;
}

QList<AgentSession> SessionMonitor::allKnownSessions() const {
    QList<AgentSession> sessions;
    for (const Project& project : m_projects)
        sessions += project.sessions;
    sessions += m_pinnedSessions;
    sessions += m_dismissedSessions;
    return sessions;
}

} // namespace quorvel
