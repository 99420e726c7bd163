// The live state of the plan cards' sessions, worked out once per refresh: each follower hears
// only of a change to its own sessions, also when a project list it was read from is kept, when
// it starts following a session of a project read before, after the provider shown changes, and
// what a card shows.
#include "support/TestMain.h"
#include "views/plan/PlanLiveSessions.h"
#include "views/plan/cards/PlanItemCard.h"

#include <QApplication>
#include <QtTest>

#include <memory>

namespace plan_live_sessions_test {

using namespace quorvel;

AgentSession liveSession(const QString& id, SessionState state, Provider provider = Provider::claude) {
    AgentSession s;
    s.id = id;
    s.state = state;
    s.provider = provider;
    s.lastActive = QDateTime::currentDateTimeUtc().addDays(-1);
    return s;
}

Project liveProject(const QString& id, const QList<AgentSession>& sessions) {
    Project p;
    p.id = id;
    p.path = QStringLiteral("/src/") + id;
    p.sessions = sessions;
    return p;
}

// A follower that counts what it is told.
struct Follower {
    std::unique_ptr<QObject> object = std::make_unique<QObject>();
    int told = 0;
    void watch(PlanLiveSessions& live) {
        live.watch(object.get(), [this] { ++told; });
    }
};

class PlanLiveSessionsTest : public QObject {
    Q_OBJECT

private:
    // What the monitor hands over: the same list (same storage) until something changes.
    QList<Project> projects;
    PlanLiveSessions live{[this] { return projects; }};

    void setSession(int projectIndex, const AgentSession& changed) {
        QList<AgentSession> sessions = projects.at(projectIndex).sessions;
        for (AgentSession& s : sessions)
            if (s.id == changed.id)
                s = changed;
        projects[projectIndex].sessions = sessions;
    }

private slots:
    void init() {
        projects = {liveProject("p1", {liveSession("a", SessionState::waitingForInput),
                                       liveSession("other", SessionState::idle)}),
                    liveProject("p2", {liveSession("b", SessionState::idle),
                                       liveSession("c", SessionState::completed)})};
    }

    void onlyTheFollowersWhoseStateChangedHearOfIt() {
        Follower first, second, none;
        first.watch(live);
        second.watch(live);
        none.watch(live);
        QCOMPARE(live.status(first.object.get(), {"a"}).text, QStringLiteral("Waiting"));
        // Follows sessions of a project already read for the first one.
        QCOMPARE(live.status(second.object.get(), {"b", "c"}).text, QStringLiteral("2 sessions"));
        QCOMPARE(live.status(none.object.get(), {}).text, QStringLiteral("In progress"));

        // Nothing changed: nobody is told.
        live.refresh();
        QCOMPARE(first.told + second.told + none.told, 0);

        // A session nobody follows changes.
        setSession(0, liveSession("other", SessionState::running));
        live.refresh();
        QCOMPARE(first.told + second.told + none.told, 0);

        // One of the second's sessions waits now: only the second hears, and reads the new state.
        setSession(1, liveSession("c", SessionState::waitingForInput));
        live.refresh();
        QCOMPARE(first.told, 0);
        QCOMPARE(second.told, 1);
        QCOMPARE(live.status(second.object.get(), {"b", "c"}).text, QStringLiteral("Waiting"));

        // The first's session goes away; then the first follows another set.
        projects[0].sessions.removeFirst();
        live.refresh();
        QCOMPARE(first.told, 1);
        QCOMPARE(live.status(first.object.get(), {"a"}).text, QStringLiteral("In progress"));
        QCOMPARE(live.status(first.object.get(), {"b"}).text, QStringLiteral("1 session"));
        setSession(1, liveSession("b", SessionState::waitingForInput));
        live.refresh();
        QCOMPARE(first.told, 2);
        QCOMPARE(second.told, 1); // "Waiting" already
        QCOMPARE(none.told, 0);

        // A follower gone is forgotten; the others still hear.
        second.object.reset();
        setSession(1, liveSession("b", SessionState::completed));
        live.refresh();
        QCOMPARE(first.told, 3);
        QCOMPARE(live.status(first.object.get(), {"b"}).text, QStringLiteral("1 session"));
    }

    void anotherProviderShownIsReadAgain() {
        Follower follower;
        follower.watch(live);
        QCOMPARE(live.status(follower.object.get(), {"a", "x"}).text, QStringLiteral("Waiting"));
        // The same projects narrowed to another agent: new lists of the same projects.
        projects = {liveProject("p1", {liveSession("x", SessionState::idle, Provider::codex)}),
                    projects.at(1)};
        live.refresh();
        QCOMPARE(follower.told, 1);
        QCOMPARE(live.status(follower.object.get(), {"a", "x"}).text, QStringLiteral("1 session"));
    }

    void aCardShowsTheStateOfItsSessions() {
        PlanViewServices services;
        services.liveSessions = &live;
        PlanItemCard card(services, nullptr);
        PlanItem item;
        item.id = QUuid::createUuid();
        item.repoFullName = QStringLiteral("octo/app");
        item.issueNumber = 3;
        item.issueTitle = QStringLiteral("Crash on start");
        item.status = PlanItemStatus::inProgress;
        item.linkedSessionIDs = {"b"};
        card.setItem(item);
        card.setActions({});
        card.setState({});
        QCOMPARE(card.trailingText(), QStringLiteral("1 session"));
        setSession(1, liveSession("b", SessionState::waitingForInput));
        live.refresh();
        QCOMPARE(card.trailingText(), QStringLiteral("Waiting"));
        setSession(1, liveSession("b", SessionState::completed));
        live.refresh();
        QCOMPARE(card.trailingText(), QStringLiteral("1 session"));
    }
};

QUORVEL_TEST_MAIN(PlanLiveSessionsTest)

} // namespace plan_live_sessions_test

#include "test_plan_live_sessions.moc"
