// What the coordinator posts when a session changes state: by state and by how the session's
// transcript ended, shown by a notification server on the test session bus.
#include "app/MenuBarViewModel.h"
#include "model/SessionKey.h"
#include "sessions/SessionMonitor.h"
#include "support/AgentHomeBuilder.h"
#include "support/FakeNotificationServer.h"
#include "support/PrivateSessionBus.h"
#include "support/TempGitRepo.h"
#include "support/TestMain.h"
#include "system/BlockedReads.h"
#include "system/HomeDirectory.h"
#include "system/Preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>

#include <sys/stat.h>

namespace session_state_notifications_test {

using namespace quorvel;
using namespace quorvel::test;

QByteArray line(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray user(const QString& text) {
    return line({{"type", "user"}, {"message", QJsonObject{{"role", "user"}, {"content", text}}}});
}

QByteArray assistantText(const QString& text) {
    return line(
        {{"type", "assistant"},
         {"message", QJsonObject{{"role", "assistant"},
                                 {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}}}}});
}

QByteArray toolUse(const QString& name, const QJsonObject& input) {
    return line({{"type", "assistant"},
                 {"message", QJsonObject{{"role", "assistant"},
                                         {"content", QJsonArray{QJsonObject{{"type", "tool_use"},
                                                                            {"id", "toolu_1"},
                                                                            {"name", name},
                                                                            {"input", input}}}}}}});
}

class SessionStateNotificationsTest : public QObject {
    Q_OBJECT

    const QString kProject = QStringLiteral("/work/shop");

private slots:
    void postsByStateAndOutcome_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QList<QByteArray>>("transcript"); // empty: no file
        QTest::addColumn<QString>("soundSetting");         // for the plan kind; empty: not set
        QTest::addColumn<QString>("title");                // empty: nothing posted
        QTest::addColumn<QString>("body");

        const QString fallback = QStringLiteral("Session abcdef12…");
        QTest::newRow("running") << int(SessionState::running) << QList<QByteArray>{} << ""
                                 << ""
                                 << "";
        QTest::newRow("idle") << int(SessionState::idle) << QList<QByteArray>{} << ""
                              << ""
                              << "";
        QTest::newRow("waiting") << int(SessionState::waitingForInput) << QList<QByteArray>{} << ""
                                 << "Waiting for Input" << fallback;
        QTest::newRow("stale") << int(SessionState::stale) << QList<QByteArray>{} << ""
                               << "Session Gone Stale" << fallback;
        QTest::newRow("completed without transcript")
            << int(SessionState::completed) << QList<QByteArray>{} << ""
            << "Session Finished" << fallback;
        QTest::newRow("task completed") << int(SessionState::completed)
                                        << QList<QByteArray>{user("Fix it"), assistantText("All done.")} << ""
                                        << "Session Finished"
                                        << "All done.";
        QTest::newRow("plan ready") << int(SessionState::completed)
                                    << QList<QByteArray>{user("Plan it"),
                                                         toolUse("ExitPlanMode",
                                                                 {{"plan", "Rewrite the login form"}})}
                                    << ""
                                    << "Plan Ready"
                                    << "Rewrite the login form";
        QTest::newRow("plan ready, sound none")
            << int(SessionState::completed)
            << QList<QByteArray>{user("Plan it"),
                                 toolUse("ExitPlanMode", {{"plan", "Rewrite the login form"}})}
            << "none"
            << ""
            << "";
        QTest::newRow("question")
            << int(SessionState::completed)
            << QList<QByteArray>{user("Go"),
                                 toolUse("AskUserQuestion", {{"question", "Which database should I use?"}})}
            << ""
            << "Waiting for Input"
            << "Which database should I use?";
        QTest::newRow("session limit")
            << int(SessionState::completed)
            << QList<QByteArray>{user("Go"), assistantText("Claude AI usage limit: session limit reached")}
            << ""
            << "Session Finished"
            << "Session limit reached. Please start a new conversation.";
    }

    void postsByStateAndOutcome() {
        QFETCH(int, state);
        QFETCH(QList<QByteArray>, transcript);
        QFETCH(QString, soundSetting);
        QFETCH(QString, title);
        QFETCH(QString, body);

        static int row = 0;
        const QString sessionId =
            QStringLiteral("abcdef12-0000-0000-0000-%1").arg(++row, 12, 10, QLatin1Char('0'));
        if (!transcript.isEmpty())
            AgentHomeBuilder(homeDirectory()).writeTranscript(sessionId, kProject, transcript);
        Preferences preferences;
        if (soundSetting.isEmpty())
            preferences.remove(QStringLiteral("soundForPlanReady"));
        else
            preferences.setValue(QStringLiteral("soundForPlanReady"), soundSetting);

        FakeNotificationServer server;
        MenuBarViewModel coordinator;
        QSignalSpy notified(&server, &FakeNotificationServer::notified);
        coordinator.handleSessionStateChange(sessionId, Provider::claude, SessionState(state), kProject);
        if (title.isEmpty()) {
            QVERIFY(!notified.wait(300));
            return;
        }
        QVERIFY(notified.wait(5000));
        const auto shown = server.notifications().last();
        QCOMPARE(shown.summary, title);
        QVERIFY2(shown.body.contains(body), qPrintable(shown.body));
        QVERIFY2(shown.body.contains(QStringLiteral("shop")),
                 qPrintable(shown.body)); // the project as subtitle
    }

    // A pinned or dismissed session is titled by its name like any other, not "Session 3f9a2c1b…".
    void pinnedAndDismissedSessionsKeepTheirNames() {
        const QString pinnedId = QStringLiteral("3f9a2c1b-0000-0000-0000-00000000000a");
        const QString dismissedId = QStringLiteral("3f9a2c1b-0000-0000-0000-00000000000b");
        AgentHomeBuilder agent(homeDirectory());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        agent.addPrompt(pinnedId, kProject, QStringLiteral("Rework the login form"), now.addSecs(-60));
        agent.addPrompt(dismissedId, kProject, QStringLiteral("Tidy the changelog"), now.addSecs(-90));
        FakeNotificationServer server;
        MenuBarViewModel coordinator;
        coordinator.sessionMonitor()->refreshSessions();
        QTRY_VERIFY_WITH_TIMEOUT(coordinator.session(pinnedId) && coordinator.session(dismissedId), 10000);
        coordinator.renameSession(*coordinator.session(pinnedId), QStringLiteral("Login rework"));
        coordinator.pinSession(*coordinator.session(pinnedId));
        coordinator.dismissSession(*coordinator.session(dismissedId));
        coordinator.sessionMonitor()->refreshSessions();
        QTRY_VERIFY_WITH_TIMEOUT(coordinator.sessionMonitor()->pinnedSessions().size() == 1 &&
                                     coordinator.sessionMonitor()->dismissedSessions().size() == 1,
                                 10000);

        QSignalSpy notified(&server, &FakeNotificationServer::notified);
        coordinator.handleSessionStateChange(pinnedId, Provider::claude, SessionState::waitingForInput,
                                             kProject);
        QVERIFY(notified.wait(5000));
        QVERIFY2(server.notifications().last().body.contains(QStringLiteral("Login rework")),
                 qPrintable(server.notifications().last().body));
        coordinator.handleSessionStateChange(dismissedId, Provider::claude, SessionState::stale, kProject);
        QVERIFY(notified.wait(5000));
        QVERIFY2(server.notifications().last().body.contains(QStringLiteral("Tidy the changelog")),
                 qPrintable(server.notifications().last().body));
    }

    // A session in a worktree is listed under the main checkout, but the agent writes its
    // transcript under the worktree's folder: the verdict is read there, and the subtitle names
    // the worktree's branch.
    void aWorktreeSessionGetsItsVerdictAndBranch() {
        TempGitRepo repo;
        // Where the agent puts the worktrees it makes.
        const QString worktree = repo.path() + QStringLiteral("/.claude/worktrees/login");
        repo.git({"worktree", "add", "-b", "feature/login", worktree});
        const QString sessionId = QStringLiteral("wt000000-0000-0000-0000-000000000001");
        AgentHomeBuilder agent(homeDirectory());
        agent.addPrompt(sessionId, worktree, QStringLiteral("Plan the login"),
                        QDateTime::currentDateTimeUtc().addSecs(-30));
        agent.writeTranscript(
            sessionId, worktree,
            {user("Plan the login"), toolUse("ExitPlanMode", {{"plan", "Rewrite the login form"}})});
        FakeNotificationServer server;
        MenuBarViewModel coordinator;
        coordinator.sessionMonitor()->refreshSessions();
        QTRY_VERIFY_WITH_TIMEOUT(coordinator.session(sessionKey(Provider::claude, sessionId)), 10000);
        const QString listedUnder = coordinator.session(sessionKey(Provider::claude, sessionId))->projectPath;
        QCOMPARE(QFileInfo(listedUnder).canonicalFilePath(), QFileInfo(repo.path()).canonicalFilePath());
        QSignalSpy branches(coordinator.sessionMonitor(), &SessionMonitor::workspaceBranchesRefreshed);
        QVERIFY(branches.count() > 0 || branches.wait(10000));

        QSignalSpy notified(&server, &FakeNotificationServer::notified);
        coordinator.handleSessionStateChange(sessionId, Provider::claude, SessionState::completed,
                                             listedUnder);
        QVERIFY(notified.wait(5000));
        const auto shown = server.notifications().last();
        QCOMPARE(shown.summary, QString("Plan Ready"));
        QVERIFY2(shown.body.contains(QStringLiteral("Rewrite the login form")), qPrintable(shown.body));
        QVERIFY2(shown.body.contains(QStringLiteral("feature/login")), qPrintable(shown.body));
    }

    // A session the monitor does not list (older than the recency filter lets through) is
    // titled by the prompt its transcript starts with, not "Session 5e1d0a7c…".
    void anUnlistedSessionIsTitledByItsPrompt() {
        const QString sessionId = QStringLiteral("5e1d0a7c-0000-0000-0000-000000000001");
        AgentHomeBuilder agent(homeDirectory());
        agent.addPrompt(sessionId, kProject, QStringLiteral("Migrate the billing tables"),
                        QDateTime::currentDateTimeUtc().addDays(-40));
        agent.writeTranscript(sessionId, kProject,
                              {user("Migrate the billing tables"), assistantText("Which schema?")});
        FakeNotificationServer server;
        MenuBarViewModel coordinator;
        QVERIFY(!coordinator.session(sessionKey(Provider::claude, sessionId)));
        QSignalSpy notified(&server, &FakeNotificationServer::notified);
        coordinator.handleSessionStateChange(sessionId, Provider::claude, SessionState::waitingForInput,
                                             kProject);
        QVERIFY(notified.wait(5000));
        QVERIFY2(server.notifications().last().body.contains(QStringLiteral("Migrate the billing tables")),
                 qPrintable(server.notifications().last().body));
    }

    // The agent hands its own transcript path to the hook: that file is read, wherever its
    // folder is and whatever it is named, as long as it lies in the agent's projects folder.
    void theHookTranscriptPathIsReadFirst() {
        const QString inside = homeDirectory() + "/.claude/projects/-work-shop-7f3a/hk000000.jsonl";
        const QString outside = homeDirectory() + "/elsewhere/hk000001.jsonl";
        for (const QString& path : {inside, outside}) {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(user("Sketch the cart") + '\n' +
                       toolUse("ExitPlanMode", {{"plan", "Split the cart page"}}) + '\n');
        }
        FakeNotificationServer server;
        MenuBarViewModel coordinator;
        SessionMonitor* monitor = coordinator.sessionMonitor();
        monitor->setOnSessionStateChange(
            [&coordinator](const QString& id, Provider provider, SessionState state, const QString& path) {
                coordinator.handleSessionStateChange(id, provider, state, path);
            });
        QSignalSpy replayed(monitor, &SessionMonitor::hookEventsReplayed);
        monitor->startMonitoring();
        QVERIFY(replayed.wait(10000));

        QSignalSpy notified(&server, &FakeNotificationServer::notified);
        AgentHomeBuilder agent(homeDirectory());
        auto stopLine = [](const QString& id, const QString& transcript) {
            return line({{"event", "stop"},
                         {"provider", "claude"},
                         {"session_id", id},
                         {"cwd", "/work/shop"},
                         {"timestamp", QDateTime::currentSecsSinceEpoch()},
                         {"transcript_path", transcript}}) +
                   '\n';
        };
        agent.appendEvents(stopLine("hk000000", inside));
        QVERIFY(notified.wait(10000));
        QCOMPARE(server.notifications().last().summary, QString("Plan Ready"));
        QVERIFY(server.notifications().last().body.contains(QStringLiteral("Split the cart page")));

        // A path outside the projects folder is not read.
        agent.appendEvents(stopLine("hk000001", outside));
        QVERIFY(notified.wait(10000));
        QCOMPARE(server.notifications().last().summary, QString("Session Finished"));
        QVERIFY(!server.notifications().last().body.contains(QStringLiteral("Split the cart page")));
    }

    // The transcript is read off the main thread: a read that does not answer yet (a file
    // system standing still) does not hold up the handler, and the notification follows once
    // it does.
    void aTranscriptIsNotReadOnTheMainThread() {
        const QString sessionId = QStringLiteral("slow0000-0000-0000-0000-000000000001");
        const QString path =
            AgentHomeBuilder(homeDirectory())
                .writeTranscript(sessionId, kProject, {user("Fix it"), assistantText("All done.")});
        const QByteArray encoded = QFile::encodeName(path);
        QSemaphore answer;
        std::atomic<bool> readOnMainThread = false;
        std::atomic<int> waitingReads = 0;
        BlockedReads::setCallHookForTesting([&](const QByteArray& file) {
            if (file != encoded)
                return;
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
                readOnMainThread = true;
                return;
            }
            ++waitingReads;
            answer.acquire();
        });
        FakeNotificationServer server;
        MenuBarViewModel coordinator;
        QSignalSpy notified(&server, &FakeNotificationServer::notified);
        coordinator.handleSessionStateChange(sessionId, Provider::claude, SessionState::completed, kProject);
        QTRY_VERIFY(waitingReads.load() > 0);
        QVERIFY(!readOnMainThread);
        QCOMPARE(notified.count(), 0);
        BlockedReads::setCallHookForTesting({});
        answer.release(waitingReads.load() + 16);
        QVERIFY(notified.wait(5000));
        QCOMPARE(server.notifications().last().summary, QString("Session Finished"));
        QVERIFY(server.notifications().last().body.endsWith(QString("All done.")));
    }

    // A FIFO where the transcript should be is passed over at once: the session is said to be
    // finished, without a verdict, and nothing waits for a writer.
    void aFifoInPlaceOfTheTranscriptIsPassedOver() {
        const QString sessionId = QStringLiteral("fifo0000-0000-0000-0000-000000000001");
        const QString path = homeDirectory() + "/.claude/projects/-work-shop/" + sessionId + ".jsonl";
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        FakeNotificationServer server;
        MenuBarViewModel coordinator;
        QSignalSpy notified(&server, &FakeNotificationServer::notified);
        coordinator.handleSessionStateChange(sessionId, Provider::claude, SessionState::completed, kProject);
        QVERIFY(notified.wait(5000));
        QCOMPARE(server.notifications().last().summary, QString("Session Finished"));
        QVERIFY(server.notifications().last().body.endsWith(QString("Session fifo0000…")));
    }
};

int sessionStateNotificationsMain(int argc, char** argv) {
    // The notification server's name is owned on a bus of this program's own.
    quorvel::test::PrivateSessionBus bus;
    if (!bus.isRunning()) {
        qCritical("could not start a private session bus");
        return 1;
    }
    QApplication app(argc, argv);
    SessionStateNotificationsTest test;
    return QTest::qExec(&test, argc, argv);
}

QUORVEL_TEST_ENTRY(sessionStateNotificationsMain)

} // namespace session_state_notifications_test

#include "test_session_state_notifications.moc"
