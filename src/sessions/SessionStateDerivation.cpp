#include "sessions/SessionMonitor.h"

#include "model/SessionKey.h"
#include "sessions/SessionAge.h"
#include "sessions/SessionPaths.h"

#include <cmath>

namespace quorvel {

QStringList SessionMonitor::pathCandidates(const AgentSession& session) {
    QStringList paths;
    if (const auto working = normalizedPath(session.workingDirectory))
        paths.append(*working);
    if (const auto project = normalizedPath(session.projectPath); project && !paths.contains(*project))
        paths.append(*project);
    return paths;
}

bool SessionMonitor::candidateMatchesPath(const QString& path, const SessionMatchCandidate& candidate) {
    auto inside = [](const QString& inner, const QString& outer) {
        return inner.size() > outer.size() && inner.startsWith(outer) &&
               inner.at(outer.size()) == QLatin1Char('/');
    };
    for (const QString& p : candidate.pathCandidates) {
        if (path == p || inside(path, p) || inside(p, path))
            return true;
    }
    return false;
}

bool SessionMonitor::isCloserInTime(const AgentSession& a, const AgentSession& b, const HookEvent& event) {
    const double eventTime = double(event.timestamp);
    auto distance = [&](const AgentSession& session) {
        const QDateTime& reference =
            event.event == HookEvent::EventType::sessionStart ? session.startedAt : session.lastActive;
        return std::abs(double(reference.toMSecsSinceEpoch()) / 1000.0 - eventTime);
    };
    return distance(a) < distance(b);
}

CandidatesByProvider SessionMonitor::makeCandidates(const QList<AgentSession>& sessions) {
    CandidatesByProvider candidates;
    for (const AgentSession& session : sessions) {
        SessionMatchCandidate candidate{session, session.provider, session.id, sessionKey(session),
                                        pathCandidates(session)};
        (session.provider == Provider::codex ? candidates.codex : candidates.claude)
            .append(std::move(candidate));
    }
    return candidates;
}

const SessionMatchCandidate* SessionMonitor::matchHookEvent(const HookEvent& event,
                                                            const CandidatesByProvider& candidates) {
    const QList<SessionMatchCandidate>& list = candidates.of(event.provider.value_or(Provider::claude));
    if (const auto id = event.normalizedSessionId()) {
        for (const SessionMatchCandidate& candidate : list) {
            if (candidate.sessionId == *id)
                return &candidate;
        }
        return nullptr;
    }
    const auto path = normalizedPath(event.cwd);
    if (!path)
        return nullptr;
    const SessionMatchCandidate* best = nullptr;
    for (const SessionMatchCandidate& candidate : list) {
        if (!candidateMatchesPath(*path, candidate))
            continue;
        if (!best || isCloserInTime(candidate.session, best->session, event))
            best = &candidate;
    }
    return best;
}

std::optional<AgentSession> SessionMonitor::findSessionForHookEvent(const HookEvent& event,
                                                                    const CandidatesByProvider& candidates) {
    if (const SessionMatchCandidate* match = matchHookEvent(event, candidates))
        return match->session;
    return std::nullopt;
}

std::optional<QString> SessionMonitor::resolveHookLookupKey(const HookEvent& event,
                                                            const CandidatesByProvider& candidates) {
    if (const SessionMatchCandidate* match = matchHookEvent(event, candidates))
        return match->hookLookupKey;
    return std::nullopt;
}

QHash<QString, HookEvent>
SessionMonitor::collectHookEventsBySessionKey(const QList<AgentSession>& sessions,
                                              const QHash<QString, HookEvent>& hookEvents,
                                              const QList<HookEvent>& orphanHookEvents) {
    QHash<QString, HookEvent> result;
    if (hookEvents.isEmpty() && orphanHookEvents.isEmpty())
        return result;
    for (const AgentSession& session : sessions) {
        const QString key = sessionKey(session);
        const auto found = hookEvents.constFind(key);
        if (found != hookEvents.constEnd())
            result.insert(key, *found);
    }
    if (orphanHookEvents.isEmpty())
        return result;
    const CandidatesByProvider candidates = makeCandidates(sessions);
    for (const HookEvent& orphan : orphanHookEvents) {
        const auto key = resolveHookLookupKey(orphan, candidates);
        if (!key)
            continue;
        const auto held = result.constFind(*key);
        if (held != result.constEnd() && held->timestamp >= orphan.timestamp)
            continue;
        result.insert(*key, orphan);
    }
    return result;
}

QList<AgentSession> SessionMonitor::deriveSessionStates(QList<AgentSession> sessions,
                                                        const QHash<QString, HookEvent>& eventsByKey,
                                                        const QDateTime& referenceDate,
                                                        double idleThresholdMinutes,
                                                        double stalenessThresholdMinutes) {
    for (AgentSession& session : sessions) {
        const SessionState byAge =
            ageState(referenceDate, session.lastActive, idleThresholdMinutes, stalenessThresholdMinutes);
        SessionState state = byAge;
        if (!eventsByKey.isEmpty()) {
            const auto event = eventsByKey.constFind(sessionKey(session));
            if (event != eventsByKey.constEnd()) {
                const double gap =
                    double(session.lastActive.toMSecsSinceEpoch()) / 1000.0 - double(event->timestamp);
                // Activity more than 5 seconds after the event means the agent has moved on.
                if (!(gap > 5.0)) {
                    switch (event->event) {
                    case HookEvent::EventType::sessionStart:
                        break;
                    case HookEvent::EventType::notification:
                    case HookEvent::EventType::userPromptSubmit:
                        state = SessionState::waitingForInput;
                        break;
                    case HookEvent::EventType::stop:
                        state = SessionState::completed;
                        break;
                    }
                }
            }
        }
        session.state = state;
    }
    return sessions;
}

} // namespace quorvel
