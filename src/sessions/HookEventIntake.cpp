#include "sessions/SessionMonitor.h"

#include "model/SessionKey.h"
#include "sessions/AgentFileText.h"
#include "sessions/FileStamp.h"
#include "sessions/HookLineDecoding.h"
#include "system/AgentFilePool.h"
#include "system/AtomicFileWrite.h"
#include "system/FileWatcher.h"
#include "system/RawFile.h"
#include "system/StartTask.h"

#include <QDir>
#include <QFile>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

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

// Makes sure the hook folder and an events file exist, both the user's alone (the lines hold
// their prompts' folders and agents' messages); failures are left for the next read.
void ensureEventsFile(const QString& path) {
    ensurePrivateFolder(SessionMonitor::hookDirectory());
    if (!QFile::exists(path)) {
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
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

void SessionMonitor::watchEventsFile() {
    QPointer<SessionMonitor> self(this);
    m_eventsWatcher = FileWatcher::create(eventsFilePath(), kEventsFileChanges, [self] {
        if (self)
            QMetaObject::invokeMethod(self, &SessionMonitor::readNewHookEvents, Qt::QueuedConnection);
    });
}

void SessionMonitor::startEventsWatcher() {
    const QString path = eventsFilePath();
    ensureEventsFile(path);
    if (const auto stamp = fileStamp(path)) {
        setEventsFileOffset(quint64(stamp->size));
        m_eventsFileInode = stamp->inode;
    }
    watchEventsFile();
}

void SessionMonitor::loadExistingHookEvents() {
    // The file may have grown large while the app was not running: it is read from its end
    // and off the main thread, and only the newest line of each session is decoded.
    m_eventsFileBusy = true;
    const QString path = eventsFilePath();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QFuture<HookEventReplay> replay = QtConcurrent::run(&agentFilePool(), [path, now] {
        return replayHookEvents(path, now, orphanHookRetentionLimit, orphanHookRetentionWindow);
    });
    startTask(this, "replay the hook events file", std::move(replay),
              [this](HookEventReplay read) { applyHookEventReplay(std::move(read)); });
}

void SessionMonitor::applyHookEventReplay(HookEventReplay replay) {
    m_eventsFileBusy = false;
    m_eventsFileReplayed = replay.read;
    // Anything stored meanwhile is newer than the file's lines.
    bool stored = false;
    for (auto it = replay.events.constBegin(); it != replay.events.constEnd(); ++it) {
        if (!m_hookEventsByKeyText.contains(it.key())) {
            m_hookEventsByKeyText.insert(it.key(), it.value());
            stored = true;
        }
    }
    if (!replay.orphans.isEmpty()) {
        m_orphanHookEvents = replay.orphans + m_orphanHookEvents;
        pruneOrphanHookEvents();
        stored = true;
    }
    if (replay.read) {
        m_eventsFileInode = replay.inode;
        setEventsFileOffset(replay.end);
    }
    if (stored) {
        emit hookEventsChanged();
        refreshSessions();
    }
    emit hookEventsReplayed();
    // Lines appended since the replay read the file, and a file grown too large.
    readNewHookEvents();
}

void SessionMonitor::readNewHookEvents() {
    // A replay or compaction under way reads again when it ends.
    if (m_eventsFileBusy)
        return;
    const QString path = eventsFilePath();
    const auto stamp = fileStamp(path);
    if (!stamp) {
        // The file was deleted: start a new one, read from its beginning, and watch it.
        ensureEventsFile(path);
        setEventsFileOffset(0);
        if (const auto created = fileStamp(path))
            m_eventsFileInode = created->inode;
        if (!m_eventsWatcher)
            watchEventsFile();
        return;
    }
    // A replaced or shortened file is read again from its beginning.
    if (stamp->inode != m_eventsFileInode || quint64(stamp->size) < m_eventsFileOffset) {
        m_eventsFileInode = stamp->inode;
        setEventsFileOffset(0);
    }
    RawFile file(path);
    if (!file.isOpen() || !file.seek(qint64(m_eventsFileOffset)))
        return;
    const QByteArray bytes = file.readAll();
    // Only whole lines are taken; an unfinished last line waits for the rest of it.
    const qsizetype complete = bytes.lastIndexOf('\n') + 1;
    if (complete > 0) {
        setEventsFileOffset(m_eventsFileOffset + quint64(complete));
        takeInHookLines(QByteArrayView(bytes).first(complete), true);
        refreshSessions();
    }
    compactEventsFileIfLarge(qint64(m_eventsFileOffset) + (bytes.size() - complete));
}

void SessionMonitor::compactEventsFileIfLarge(qint64 size) {
    // Only tables that hold what the whole file says may replace it.
    if (m_eventsFileBusy || !m_eventsFileReplayed || m_eventsFileSizeLimit <= 0 ||
        size <= std::max(m_eventsFileSizeLimit, 2 * m_compactedEventsSize))
        return;
    // The file is written off the main thread; reads wait until it is done.
    m_eventsFileBusy = true;
    const QString path = eventsFilePath();
    const quint64 inode = m_eventsFileInode;
    const quint64 offset = m_eventsFileOffset;
    QFuture<EventsFileCompaction> compaction = QtConcurrent::run(
        [path, inode, offset, events = m_hookEventsByKeyText, orphans = m_orphanHookEvents] {
            return compactEventsFile(path, inode, offset, compactedEventLines(events, orphans));
        });
    startTask(this, "compact the hook events file", std::move(compaction),
              [this](const EventsFileCompaction& done) { applyEventsFileCompaction(done); });
}

void SessionMonitor::applyEventsFileCompaction(const EventsFileCompaction& compaction) {
    m_eventsFileBusy = false;
    switch (compaction.outcome) {
    case EventsFileCompaction::Outcome::compacted:
        m_eventsFileInode = compaction.inode;
        setEventsFileOffset(compaction.offset);
        m_compactedEventsSize = compaction.compactedSize;
        // Lines appended since the last read were carried into the new file: taken in now.
        if (!compaction.newLines.isEmpty()) {
            takeInHookLines(compaction.newLines, true);
            refreshSessions();
        }
        emit eventsFileCompacted();
        break;
    case EventsFileCompaction::Outcome::busy:
        // A helper is writing: try again shortly, even if nothing more arrives.
        if (!m_compactionRetry) {
            m_compactionRetry = new QTimer(this);
            m_compactionRetry->setSingleShot(true);
            m_compactionRetry->setInterval(200);
            connect(m_compactionRetry, &QTimer::timeout, this, &SessionMonitor::readNewHookEvents);
        }
        m_compactionRetry->start();
        break;
    case EventsFileCompaction::Outcome::failed:
        // Not tried again before the file has grown as much again.
        if (const auto stamp = fileStamp(eventsFilePath()))
            m_compactedEventsSize = std::max<qint64>(m_compactedEventsSize, stamp->size);
        break;
    case EventsFileCompaction::Outcome::replaced:
        break; // the next read sees the other file
    }
    readNewHookEvents();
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

std::optional<HookEvent> SessionMonitor::hookEvent(const HookSessionKey& key) const {
    const auto found = m_hookEventsByKeyText.constFind(key.text());
    if (found == m_hookEventsByKeyText.constEnd())
        return std::nullopt;
    return *found;
}

void SessionMonitor::storeHookEvent(const HookEvent& event) {
    if (const auto key = hookEventKeyText(event)) {
        m_hookEventsByKeyText.insert(*key, event);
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
