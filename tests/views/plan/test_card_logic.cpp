// What a plan card shows and offers: its repository label, the live state of its sessions, the
// right edge by status, the menu by status and section, and the description it copies.
#include "support/TestMain.h"
#include "views/plan/cards/PlanCardLogic.h"

#include <QtTest>

namespace card_logic_test {

using namespace quorvel;

const QDateTime kNow(QDate(2026, 5, 4), QTime(12, 0), Qt::UTC);

AgentSession session(const QString& id, SessionState state, int secondsAgo = 0) {
    AgentSession s;
    s.id = id;
    s.state = state;
    s.lastActive = kNow.addSecs(-secondsAgo);
    return s;
}

Project project(const QList<AgentSession>& sessions) {
    Project p;
    p.id = QStringLiteral("p");
    p.sessions = sessions;
    return p;
}

PlanItem item(PlanItemStatus status, const QSet<QString>& linked) {
    PlanItem i;
    i.id = QUuid::createUuid();
    i.repoFullName = QStringLiteral("acme/widget");
    i.issueNumber = 7;
    i.status = status;
    i.linkedSessionIDs = linked;
    return i;
}

QStringList titles(const QList<CardMenuEntry>& entries) {
    QStringList result;
    for (const CardMenuEntry& e : entries)
        result << (e.title.isEmpty() ? QStringLiteral("—") : e.title);
    return result;
}

using Sessions = QList<AgentSession>;

class CardLogicTest : public QObject {
    Q_OBJECT
private slots:
    void displayName_data() {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("owner and name") << "acme/widget"
                                        << "WIDGET";
        QTest::newRow("no slash") << "widget"
                                  << "WIDGET";
        QTest::newRow("three pieces") << "a/b/c"
                                      << "A/B/C";
        QTest::newRow("trailing slash") << "acme/"
                                        << "ACME/";
    }
    void displayName() {
        QFETCH(QString, fullName);
        QFETCH(QString, expected);
        QCOMPARE(cardProjectDisplayName(fullName), expected);
    }

    void liveStatus_data() {
        QTest::addColumn<Sessions>("projectSessions");
        QTest::addColumn<QStringList>("linked");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        using K = LiveSessionStatus::Kind;
        QTest::newRow("nothing matches") << Sessions{session("a", SessionState::running)} << QStringList{"zz"}
                                         << int(K::inProgress) << "In progress";
        QTest::newRow("idle and waiting")
            << Sessions{session("a", SessionState::idle), session("b", SessionState::waitingForInput)}
            << QStringList{"a", "b"} << int(K::waiting) << "Waiting";
        QTest::newRow("waiting and running") << Sessions{session("a", SessionState::waitingForInput),
                                                         session("b", SessionState::running, 61 * 60)}
                                             << QStringList{"a", "b"} << int(K::running) << "1h";
        QTest::newRow("two running: the first") << Sessions{session("a", SessionState::running, 59),
                                                            session("b", SessionState::running, 3600 * 25)}
                                                << QStringList{"b", "a"} << int(K::running) << "now";
        QTest::newRow("one completed") << Sessions{session("a", SessionState::completed)} << QStringList{"a"}
                                       << int(K::count) << "1 session";
        QTest::newRow("two stale") << Sessions{session("a", SessionState::stale),
                                               session("b", SessionState::stale)}
                                   << QStringList{"a", "b", "gone"} << int(K::count) << "2 sessions";
        QTest::newRow("day old") << Sessions{session("a", SessionState::running, 3600 * 25)}
                                 << QStringList{"a"} << int(K::running) << "1d";
    }
    void liveStatus() {
        QFETCH(Sessions, projectSessions);
        QFETCH(QStringList, linked);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const QSet<QString> ids(linked.begin(), linked.end());
        Sessions linkedSessions;
        for (const AgentSession& session : project(projectSessions).sessions)
            if (ids.contains(session.id))
                linkedSessions.append(session);
        const LiveSessionStatus status = liveSessionStatus(linkedSessions, kNow);
        QCOMPARE(int(status.kind), kind);
        QCOMPARE(status.text, text);
    }

    void trailingByStatus() {
        const LiveSessionStatus none = liveSessionStatus({}, kNow);
        QCOMPARE(cardTrailing(item(PlanItemStatus::focused, {}), true, none).kind, CardTrailing::Kind::start);
        QCOMPARE(cardTrailing(item(PlanItemStatus::focused, {}), false, none).kind,
                 CardTrailing::Kind::nothing);
        QCOMPARE(cardTrailing(item(PlanItemStatus::achieved, {}), true, none).kind,
                 CardTrailing::Kind::nothing);
        // An achieved item counts its stored links, whether or not the sessions still exist.
        QCOMPARE(cardTrailing(item(PlanItemStatus::achieved, {"x"}), true, none).text,
                 QStringLiteral("1 session"));
        QCOMPARE(cardTrailing(item(PlanItemStatus::achieved, {"x", "y", "z"}), true, none).text,
                 QStringLiteral("3 sessions"));
        QCOMPARE(cardTrailing(item(PlanItemStatus::inProgress, {"x"}), true, none).text,
                 QStringLiteral("In progress"));
    }

    void menuByStatus() {
        CardActionPresence active;
        active.start = true;
        active.remove = true;
        active.circleAction = true;
        active.closeIssue = true;
        const QStringList tail{"—", "Open in GitHub", "Copy Issue Link", "Copy Description"};
        QCOMPARE(titles(cardMenuEntries(PlanItemStatus::focused, active)),
                 QStringList({"Start Session", "Close Issue", "Remove from Today's Focus"}) + tail);
        CardActionPresence inProgress = active;
        inProgress.start = false;
        inProgress.switchToSession = true;
        QCOMPARE(titles(cardMenuEntries(PlanItemStatus::inProgress, inProgress)),
                 QStringList({"Switch to Session", "Close Issue", "Remove from Today's Focus"}) + tail);
        CardActionPresence achieved;
        achieved.circleAction = true;
        achieved.reopenIssue = true;
        QCOMPARE(titles(cardMenuEntries(PlanItemStatus::achieved, achieved)),
                 QStringList({"Reopen Issue"}) + tail);
        // An absent callback hides its entry.
        QCOMPARE(titles(cardMenuEntries(PlanItemStatus::focused, CardActionPresence())), tail);
    }

    void copyableDescriptions() {
        GitHubIssue issue;
        QCOMPARE(copyableDescription(std::nullopt), std::nullopt);
        QCOMPARE(copyableDescription(issue), std::nullopt);
        issue.body = QStringLiteral(" \n\t ");
        QCOMPARE(copyableDescription(issue), std::nullopt);
        issue.body = QStringLiteral("  word\n");
        QCOMPARE(copyableDescription(issue), std::optional<QString>(QStringLiteral("word")));
    }

    void cachedIssueLooksInOpenThenClosed() {
        GitHubIssue open;
        open.number = 3;
        open.title = QStringLiteral("open");
        GitHubIssue closed = open;
        closed.title = QStringLiteral("closed");
        GitHubIssue other = open;
        other.number = 4;
        const QHash<QString, QList<GitHubIssue>> opens{{"a/b", {open}}};
        const QHash<QString, QList<GitHubIssue>> closeds{{"a/b", {closed, other}}};
        QCOMPARE(cachedIssue(opens, closeds, "a/b", 3)->title, QStringLiteral("open"));
        QCOMPARE(cachedIssue(opens, closeds, "a/b", 4)->number, 4);
        QVERIFY(!cachedIssue(opens, closeds, "a/c", 3));
    }
};

QUORVEL_TEST_GUILESS_MAIN(CardLogicTest)

} // namespace card_logic_test

#include "test_card_logic.moc"
