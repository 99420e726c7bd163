#include "views/plan/PlanLiveSessions.h"

#include <QDateTime>

namespace quorvel {

PlanLiveSessions::PlanLiveSessions(ProjectsSource projects, QObject* parent)
    : QObject(parent)
    , m_projects(std::move(projects)) {}

PlanLiveSessions::Follower& PlanLiveSessions::follower(QObject* object) {
    auto it = m_followers.find(object);
    if (it != m_followers.end())
        return *it;
    connect(object, &QObject::destroyed, this, [this, object] {
        const auto gone = m_followers.find(object);
        if (gone == m_followers.end())
            return;
        follow(*gone, {});
        m_followers.erase(gone);
    });
    return *m_followers.insert(object, Follower());
}

void PlanLiveSessions::follow(Follower& entry, const QSet<QString>& ids) {
    if (entry.ids == ids)
        return;
    for (const QString& id : std::as_const(entry.ids)) {
        const auto it = m_followed.find(id);
        if (it != m_followed.end() && --*it == 0)
            m_followed.erase(it);
    }
    for (const QString& id : ids) {
        int& count = m_followed[id];
        if (count++ == 0)
            ++m_followedVersion;
    }
    entry.ids = ids;
}

LiveSessionStatus PlanLiveSessions::status(QObject* object, const QSet<QString>& linkedSessionIDs) {
    Follower& entry = follower(object);
    follow(entry, linkedSessionIDs);
    collect();
    entry.status = statusOf(entry.ids);
    return entry.status;
}

void PlanLiveSessions::watch(QObject* object, std::function<void()> handler) {
    follower(object).handler = std::move(handler);
}

void PlanLiveSessions::refresh() {
    collect();
    QList<QObject*> changed;
    for (auto it = m_followers.begin(); it != m_followers.end(); ++it) {
        if (it->ids.isEmpty())
            continue;
        LiveSessionStatus now = statusOf(it->ids);
        if (now == it->status)
            continue;
        it->status = std::move(now);
        changed.append(it.key());
    }
    // A handler may destroy another follower or ask again: each is looked up at its turn.
    for (QObject* object : std::as_const(changed)) {
        const auto it = m_followers.constFind(object);
        if (it == m_followers.constEnd() || !it->handler)
            continue;
        const std::function<void()> handler = it->handler;
        handler();
    }
}

void PlanLiveSessions::collect() {
    if (m_followed.isEmpty()) {
        m_source.clear();
        m_byProject.clear();
        m_hits.clear();
        m_collectedVersion = 0;
        return;
    }
    const QList<Project> projects = m_projects ? m_projects() : QList<Project>();
    if (m_collectedVersion == m_followedVersion && projects.constData() == m_source.constData() &&
        projects.size() == m_source.size())
        return;
    // A project whose session list is the one read last time keeps what was found in it.
    QHash<QString, ProjectHits> byProject;
    byProject.reserve(projects.size());
    QList<AgentSession> hits;
    for (const Project& project : projects) {
        const auto known = m_byProject.constFind(project.id);
        if (known != m_byProject.constEnd() && known->followedVersion == m_followedVersion &&
            known->sessions.isSharedWith(project.sessions)) {
            hits.append(known->hits);
            byProject.insert(project.id, *known);
            continue;
        }
        ProjectHits found{project.sessions, m_followedVersion, {}};
        for (const AgentSession& session : project.sessions)
            if (m_followed.contains(session.id))
                found.hits.append(session);
        hits.append(found.hits);
        byProject.insert(project.id, std::move(found));
    }
    m_byProject = std::move(byProject);
    m_hits = std::move(hits);
    m_source = projects;
    m_collectedVersion = m_followedVersion;
}

LiveSessionStatus PlanLiveSessions::statusOf(const QSet<QString>& ids) const {
    QList<AgentSession> linked;
    if (!ids.isEmpty())
        for (const AgentSession& session : m_hits)
            if (ids.contains(session.id))
                linked.append(session);
    return liveSessionStatus(linked, QDateTime::currentDateTimeUtc());
}

} // namespace quorvel
