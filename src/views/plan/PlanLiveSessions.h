#pragma once

#include "model/AgentSession.h"
#include "model/Project.h"
#include "views/plan/cards/PlanCardLogic.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

namespace quorvel {

// What the plan's items in progress show of their linked agent sessions, worked out for all cards
// at once. A monitor refresh reads only the projects whose session list changed, looking for the
// sessions some card follows, and tells only the cards whose state changed.
class PlanLiveSessions : public QObject {
    Q_OBJECT
public:
    // The monitor's projects with only the sessions of the provider shown, in the monitor's order.
    using ProjectsSource = std::function<QList<Project>()>;

    // Refreshed by its owner whenever what `projects` gives may have changed.
    explicit PlanLiveSessions(ProjectsSource projects, QObject* parent = nullptr);

    // The state of the sessions `follower` links, as of now. From then on the follower follows
    // these sessions (none: nothing) until it asks again or is destroyed.
    LiveSessionStatus status(QObject* follower, const QSet<QString>& linkedSessionIDs);
    // Calls `handler` whenever the state last given to `follower` changes, while it lives.
    void watch(QObject* follower, std::function<void()> handler);

    // Reads the projects again and tells every follower whose state changed.
    void refresh();

private:
    struct Follower {
        QSet<QString> ids;
        LiveSessionStatus status;
        std::function<void()> handler;
    };
    // A project's followed sessions, as found in the session list kept beside them.
    struct ProjectHits {
        QList<AgentSession> sessions;
        quint64 followedVersion = 0;
        QList<AgentSession> hits;
    };

    Follower& follower(QObject* object);
    void follow(Follower& entry, const QSet<QString>& ids);
    void collect();
    LiveSessionStatus statusOf(const QSet<QString>& ids) const;

    ProjectsSource m_projects;
    QHash<QObject*, Follower> m_followers;
    // Every followed session id, with the number of followers that follow it.
    QHash<QString, int> m_followed;
    // Grows whenever an id joins m_followed: lists read before may lack its sessions.
    quint64 m_followedVersion = 1;
    quint64 m_collectedVersion = 0;
    QList<Project> m_source;
    QHash<QString, ProjectHits> m_byProject;
    // The followed sessions in the projects' order.
    QList<AgentSession> m_hits;
};

} // namespace quorvel
