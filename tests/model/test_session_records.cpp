#include "model/AgentSession.h"
#include "model/PendingSession.h"
#include "model/Project.h"
#include "model/SessionKey.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace session_records_test {

using namespace quorvel;

AgentSession session(const QString& id, Provider provider, SessionState state = SessionState::idle) {
    AgentSession s;
    s.id = id;
    s.projectPath = QStringLiteral("/work/app");
    s.displayText = QStringLiteral("Fix the login");
    s.startedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    s.lastActive = QDateTime::fromSecsSinceEpoch(1'700'000'600);
    s.state = state;
    s.provider = provider;
    return s;
}

class SessionRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void parsesSessionKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("sessionId");
        QTest::newRow("claude") << "claude:0f3c-11" << true << "claude"
                                << "0f3c-11";
        QTest::newRow("codex") << "codex:abc" << true << "codex"
                               << "abc";
        QTest::newRow("colon inside id") << "codex:a:b:c" << true << "codex"
                                         << "a:b:c";
        QTest::newRow("id starting with colon") << "claude::x" << true << "claude"
                                                << ":x";
        QTest::newRow("leading colons skipped") << ":::claude:abc" << true << "claude"
                                                << "abc";
        QTest::newRow("empty") << "" << false << ""
                               << "";
        QTest::newRow("no colon") << "claude" << false << ""
                                  << "";
        QTest::newRow("nothing after provider") << "claude:" << false << ""
                                                << "";
        QTest::newRow("only colons") << ":::" << false << ""
                                     << "";
        QTest::newRow("provider in other case") << "Claude:abc" << false << ""
                                                << "";
        QTest::newRow("unknown provider") << "gemini:abc" << false << ""
                                          << "";
        QTest::newRow("bare identifier") << "0f3c-11" << false << ""
                                         << "";
    }

    void parsesSessionKeys() {
        QFETCH(QString, key);
        QFETCH(bool, parses);
        const auto parsed = parseSessionKey(key);
        QCOMPARE(parsed.has_value(), parses);
        if (!parses)
            return;
        QFETCH(QString, provider);
        QCOMPARE(rawValue(parsed->provider), provider);
        QTEST(parsed->sessionId, "sessionId");
        // A key built from the parsed parts parses back to the same parts.
        QCOMPARE(parseSessionKey(sessionKey(parsed->provider, parsed->sessionId)), parsed);
    }

    void providerCodingIsStrict() {
        QCOMPARE(allCases<Provider>(), (QList<Provider>{Provider::claude, Provider::codex}));
        QCOMPARE(allCases<ProviderMode>(),
                 (QList<ProviderMode>{ProviderMode::claude, ProviderMode::codex, ProviderMode::both}));
        const QJsonArray values = QJsonDocument::fromJson(R"(["codex", "Codex", "both", 1, null])").array();
        QCOMPARE(providerFromJson(values[0]), std::optional(Provider::codex));
        QCOMPARE(providerFromJson(values[1]), std::nullopt);
        QCOMPARE(providerFromJson(values[2]), std::nullopt);
        QCOMPARE(providerFromJson(values[3]), std::nullopt);
        QCOMPARE(providerModeFromJson(values[2]), std::optional(ProviderMode::both));
        QCOMPARE(toJson(Provider::claude), QJsonValue(QStringLiteral("claude")));
        QCOMPARE(sessionStateFromRaw(u"waitingForInput"), std::optional(SessionState::waitingForInput));
        QCOMPARE(sessionStateFromRaw(u"Running"), std::nullopt);
    }

    void sessionEqualityAndHashCoverEveryField() {
        const AgentSession base = session(QStringLiteral("a"), Provider::claude);
        QCOMPARE(base, session(QStringLiteral("a"), Provider::claude));
        QCOMPARE(qHash(base, 7), qHash(session(QStringLiteral("a"), Provider::claude), 7));

        AgentSession named = base;
        named.customName = QStringLiteral("");
        QVERIFY(base != named); // absent equals only absent, even against an empty name
        AgentSession later = base;
        later.lastActive = base.lastActive.addSecs(1);
        QVERIFY(base != later);
        AgentSession otherAgent = base;
        otherAgent.provider = Provider::codex;
        QVERIFY(base != otherAgent);

        // Usable as a set element: the distinct values stay distinct, the equal one collapses.
        const QSet<AgentSession> set{base, named, later, otherAgent,
                                     session(QStringLiteral("a"), Provider::claude)};
        QCOMPARE(set.size(), 4);
    }

    void sessionDirectoryPrefersTheWorkingDirectory() {
        AgentSession s = session(QStringLiteral("a"), Provider::claude);
        QCOMPARE(s.directory(), QStringLiteral("/work/app"));
        s.workingDirectory = QStringLiteral("/work/app/.claude/worktrees/x");
        QCOMPARE(s.directory(), QStringLiteral("/work/app/.claude/worktrees/x"));
    }

    void pendingSessionsGetUpperCaseLaunchKeys() {
        const QString key = PendingSession::newLaunchKey();
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                     .match(key)
                     .hasMatch(),
                 qPrintable(key));
        QVERIFY(key != PendingSession::newLaunchKey());
        QCOMPARE(PendingSession::newSessionDisplayName(), QStringLiteral("New Session"));
        QCOMPARE(PendingSession::issueDisplayName(42, QStringLiteral("Crash on start")),
                 QStringLiteral("#42 Crash on start"));
    }

    void projectEqualityIgnoresThePath() {
        const Project a{QStringLiteral("p"),
                        QStringLiteral("/one"),
                        {session(QStringLiteral("a"), Provider::claude)},
                        {}};
        Project b = a;
        b.path = QStringLiteral("/two");
        QCOMPARE(a, b);
        b.sessions.first().state = SessionState::running;
        QVERIFY(a != b);
    }

    void narrowsAProjectToOneAgent() {
        const AgentSession c1 = session(QStringLiteral("c1"), Provider::claude);
        const AgentSession c2 = session(QStringLiteral("c2"), Provider::claude, SessionState::running);
        const AgentSession x1 = session(QStringLiteral("x1"), Provider::codex);
        const Workspace main{QStringLiteral("main"),      QStringLiteral("main"),
                             QStringLiteral("/work/app"), true,
                             QStringLiteral("main"),      {c1, x1}};
        const Workspace tree{QStringLiteral("fix"),
                             QStringLiteral("fix"),
                             QStringLiteral("/work/app/.claude/worktrees/fix"),
                             false,
                             QStringLiteral("fix-login"),
                             {x1}};
        const Project project{QStringLiteral("p"), QStringLiteral("/work/app"), {c1, x1, c2}, {main, tree}};

        const auto claudeOnly = project.filteredByProvider(Provider::claude);
        QVERIFY(claudeOnly);
        QCOMPARE(claudeOnly->path, project.path);
        QCOMPARE(claudeOnly->sessions, (QList<AgentSession>{c1, c2}));
        QCOMPARE(claudeOnly->workspaces.size(), 2); // the worktree stays, left without sessions
        QCOMPARE(claudeOnly->workspaces[0].sessions, QList<AgentSession>{c1});
        QVERIFY(claudeOnly->workspaces[1].sessions.isEmpty());
        QCOMPARE(claudeOnly->workspaces[1].currentBranch, std::optional(QStringLiteral("fix-login")));
        QCOMPARE(claudeOnly->workspaces[1].path, tree.path);

        // Only the project's own list decides: workspaces holding codex sessions do not keep it.
        const Project claudeProject{QStringLiteral("q"), QStringLiteral("/q"), {c1}, {main, tree}};
        QCOMPARE(claudeProject.filteredByProvider(Provider::codex), std::nullopt);
    }

    void runningSessionsAndWorkspaceHashing() {
        Workspace w{
            QStringLiteral("main"), QStringLiteral("main"), QStringLiteral("/w"), true, std::nullopt, {}};
        QVERIFY(!w.hasRunningSession());
        w.sessions = {session(QStringLiteral("a"), Provider::claude, SessionState::idle),
                      session(QStringLiteral("b"), Provider::claude, SessionState::waitingForInput),
                      session(QStringLiteral("c"), Provider::codex, SessionState::completed),
                      session(QStringLiteral("d"), Provider::codex, SessionState::stale)};
        QVERIFY(!w.hasRunningSession());
        w.sessions[2].state = SessionState::running;
        QVERIFY(w.hasRunningSession());

        Workspace emptyBranch = w;
        emptyBranch.currentBranch = QString();
        QVERIFY(w != emptyBranch);
        const QSet<Workspace> set{w, emptyBranch, Workspace(w)};
        QCOMPARE(set.size(), 2);
    }
};

QUORVEL_TEST_GUILESS_MAIN(SessionRecordsTest)

} // namespace session_records_test

#include "test_session_records.moc"
