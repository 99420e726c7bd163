// Notifications posted to a notification server on the test run's own session bus.
#include "sessions/NotificationService.h"
#include "support/FakeNotificationServer.h"
#include "support/RecordingSoundOutput.h"
#include "support/TempHome.h"
#include "support/TestMain.h"

#include <QRegularExpression>
#include <QtTest>

namespace notification_service_test {

using namespace quorvel;
using Notification = test::FakeNotificationServer::Notification;

const QStringList kSessionActions = {
    "default",     "", "OPEN_IN_BOARD", "Open in Board", "RESUME_IN_TERMINAL", "Resume in Terminal", "SNOOZE",
    "Remind Later"};
const QStringList kIssueActions = {"default", "", "OPEN_IN_BOARD", "Open in Board", "SNOOZE", "Remind Later"};

ReminderTarget sessionTarget(std::optional<QString> branch = QString("main")) {
    return {ReminderTarget::Session{"abc-123", "Fix the login", "shop", branch, "/src/shop"}};
}

ReminderTarget issueTarget() {
    return {ReminderTarget::Issue{"acme/shop", 42, "Login fails on Safari"}};
}

// A service with its centre, the fake server and a sound player without an audio device.
struct NotificationFixture {
    explicit NotificationFixture(const QStringList& capabilities = {"actions", "body"})
        : server(capabilities)
        , center(QDBusConnection::sessionBus(), home.filePath("data/scheduled.json"))
        , player(std::make_unique<test::RecordingSoundOutput>(&plays),
                 qEnvironmentVariable("QUORVEL_SOURCE_DIR") + "/resources/sounds")
        , service(&center, &player) {}

    // Waits for the server to have received `count` notifications in all.
    bool waitFor(int count) {
        QSignalSpy spy(&server, &test::FakeNotificationServer::notified);
        while (server.notifications().size() < count) {
            if (!spy.wait(5000))
                return false;
        }
        return true;
    }

    test::TempHome home;
    test::FakeNotificationServer server;
    NotificationCenter center;
    QList<test::RecordingSoundOutput::Play> plays;
    SoundPlayer player;
    NotificationService service;
};

class NotificationServiceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs the test run's session bus");
    }

    void sessionNotificationsAreShownWithTheirSound_data() {
        QTest::addColumn<int>("kind"); // 0 finished, 1 waiting, 2 stale
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<std::optional<QString>>("branch");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("sound");
        using O = std::optional<QString>;
        QTest::newRow("finished with message and branch")
            << 0 << O("Done — 2 edited") << O("main") << "Session Finished"
            << QString::fromUtf8("shop · main\nDone — 2 edited") << "task-complete.wav";
        QTest::newRow("finished without message") << 0 << O() << O() << "Session Finished"
                                                  << "shop\nFix the login"
                                                  << "task-complete.wav";
        QTest::newRow("waiting, empty message and branch") << 1 << O("") << O("") << "Waiting for Input"
                                                           << "shop"
                                                           << "question.wav";
        QTest::newRow("stale") << 2 << O() << O("dev") << "Session Gone Stale"
                               << QString::fromUtf8("shop · dev\nFix the login") << "error.wav";
    }
    void sessionNotificationsAreShownWithTheirSound() {
        QFETCH(int, kind);
        QFETCH(std::optional<QString>, message);
        QFETCH(std::optional<QString>, branch);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        QFETCH(QString, sound);
        NotificationFixture f;
        QVERIFY(f.server.isRegistered());
        if (kind == 0)
            f.service.notifySessionFinished("shop", "Fix the login", message, branch, "abc-123", "/src/shop");
        else if (kind == 1)
            f.service.notifySessionWaiting("shop", "Fix the login", message, branch, "abc-123", "/src/shop");
        else
            f.service.notifySessionStale("shop", "Fix the login", branch, "abc-123", "/src/shop");
        QVERIFY(f.waitFor(1));
        const Notification shown = f.server.notifications().first();
        QCOMPARE(shown.summary, summary);
        QCOMPARE(shown.body, body);
        QCOMPARE(shown.actions, kSessionActions);
        QCOMPARE(shown.hints.value("suppress-sound").toBool(), true);
        QCOMPARE(f.plays.size(), 1);
        QVERIFY2(f.plays.first().what.endsWith("/" + sound), qPrintable(f.plays.first().what));

        // The identifier and user info come back with the chosen action.
        QSignalSpy responses(&f.center, &NotificationCenter::responseReceived);
        f.server.invokeAction(shown.id, "OPEN_IN_BOARD");
        QVERIFY(responses.wait(5000));
        const auto response = responses.first().first().value<NotificationResponse>();
        const QString prefix =
            QStringList{"session-finished-", "session-waiting-", "session-stale-"}.at(kind);
        QCOMPARE(response.request.identifier, prefix + "abc-123");
        QCOMPARE(response.request.content.userInfo,
                 (QMap<QString, QString>{{"sessionId", "abc-123"}, {"projectPath", "/src/shop"}}));
        QCOMPARE(response.request.content.categoryIdentifier, QString("SESSION_EVENT"));
        QVERIFY(response.foreground);
    }

    void storedSoundChoicesDecide() {
        NotificationFixture f;
        NotificationService::setSoundForType(NotificationSound::none, NotificationType::sessionWaiting);
        Preferences().setValue("soundForSessionStale", "Glass"); // not a raw value
        NotificationService::setSoundForType(NotificationSound::hero, NotificationType::sessionFinished);

        f.service.notifySessionWaiting("shop", "t", std::nullopt, std::nullopt, "w1", "/p");
        f.service.notifySessionStale("shop", "t", std::nullopt, "s1", "/p");
        f.service.notifySessionFinished("shop", "t", std::nullopt, std::nullopt, "f1", "/p");
        // Posts reach the server in order: a silenced first one would stand before the stale one.
        QVERIFY(f.waitFor(2));
        const QList<Notification> shown = f.server.notifications();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).summary, QString("Session Gone Stale"));
        QCOMPARE(shown.at(1).summary, QString("Session Finished"));
        QCOMPARE(f.plays.size(), 2);
        QVERIFY(f.plays.at(0).what.endsWith("/error.wav"));
        QCOMPARE(f.plays.at(1).what, QString("service-login"));

        // Sounds off: still shown, silently.
        f.player.setSoundEnabled(false);
        f.service.notifySessionFinished("shop", "t", std::nullopt, std::nullopt, "f2", "/p");
        QVERIFY(f.waitFor(3));
        QCOMPARE(f.plays.size(), 2);
    }

    void soundAndSnoozePreferences_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("minutes");
        QTest::newRow("absent") << QVariant() << 15;
        QTest::newRow("5") << QVariant(5) << 5;
        QTest::newRow("60") << QVariant(60) << 60;
        QTest::newRow("20") << QVariant(20) << 15;
        QTest::newRow("text") << QVariant("30") << 15;
    }
    void soundAndSnoozePreferences() {
        QFETCH(QVariant, stored);
        QFETCH(int, minutes);
        test::TempHome home;
        if (stored.isValid())
            Preferences().setValue("snoozeDuration", stored);
        QCOMPARE(snoozeMinutes(NotificationService::currentSnoozeDuration()), minutes);

        QCOMPARE(NotificationService::soundForType(NotificationType::prMerged),
                 NotificationSound::reviewComplete);
        NotificationService::setSoundForType(NotificationSound::tink, NotificationType::prMerged);
        QCOMPARE(Preferences().string("soundForPRMerged"), QString("tink"));
        QCOMPARE(NotificationService::soundForType(NotificationType::prMerged), NotificationSound::tink);
        Preferences().setValue("soundForPlanReady", 3);
        QCOMPARE(NotificationService::soundForType(NotificationType::planReady),
                 NotificationSound::planReady);
    }

    void bodiesAreEscapedForMarkupServers() {
        NotificationFixture f({"actions", "body", "body-markup"});
        f.service.notifySessionFinished("a&b", "t", QString("<a href=\"x\">click</a> & <b>more</b>"),
                                        std::nullopt, "m1", "/p");
        QVERIFY(f.waitFor(1));
        QCOMPARE(
            f.server.notifications().first().body,
            QString("a&amp;b\n&lt;a href=&quot;x&quot;&gt;click&lt;/a&gt; &amp; &lt;b&gt;more&lt;/b&gt;"));
    }

    void directionControlsInTitlesAndBodiesAreNeutralised() {
        NotificationFixture f;
        const QString rlo = QString(QChar(0x202E));
        f.center.add({"spoof",
                      {"Invoice " + rlo + "fdp.exe", rlo + "evil", "line " + rlo + "one\nline two", "", {}},
                      std::nullopt});
        QVERIFY(f.waitFor(1));
        const auto shown = f.server.notifications().first();
        QCOMPARE(shown.summary, QString("Invoice fdp.exe"));
        QCOMPARE(shown.body, QString("evil\nline one\nline two"));
    }

    void onlyTheServersOwnOfferedActionsCount() {
        NotificationFixture f;
        QSignalSpy responses(&f.center, &NotificationCenter::responseReceived);
        f.service.notifySessionFinished("shop", "t", std::nullopt, std::nullopt, "s1", "/p");
        f.center.add({"issue-note", {"Reminder", "acme/shop #42", "x", "ISSUE_REMINDER", {}}, std::nullopt});
        QVERIFY(f.waitFor(2));
        const uint sessionId = f.server.notifications().at(0).id;
        const uint issueId = f.server.notifications().at(1).id;
        QCOMPARE(f.server.notifications().at(1).actions, kIssueActions);

        // Another program on the bus fakes a click: ignored.
        test::sendSpoofedSignal("ActionInvoked", {sessionId, QString("RESUME_IN_TERMINAL")});
        // Actions the notification never offered, and ids that are not ours: ignored.
        f.server.invokeAction(issueId, "RESUME_IN_TERMINAL");
        f.server.invokeAction(999, "OPEN_IN_BOARD");
        // The real one, with the activation token the server sends first.
        f.server.sendActivationToken(sessionId, "token-1");
        f.server.invokeAction(sessionId, "SNOOZE");
        // Signals arrive in the order they were sent, so the ignored ones were handled before this.
        QVERIFY(responses.wait(5000));
        QCOMPARE(responses.size(), 1);
        const auto response = responses.first().first().value<NotificationResponse>();
        QCOMPARE(response.actionIdentifier, QString("SNOOZE"));
        QCOMPARE(response.request.identifier, QString("session-finished-s1"));
        QVERIFY(!response.foreground);
        QCOMPARE(response.activationToken, QString("token-1"));

        // A closed notification no longer answers.
        f.server.close(sessionId);
        f.server.invokeAction(sessionId, "OPEN_IN_BOARD");
        f.server.invokeAction(issueId, "OPEN_IN_BOARD");
        QVERIFY(responses.wait(5000));
        QCOMPARE(responses.size(), 2);
        QCOMPARE(responses.last().first().value<NotificationResponse>().request.identifier,
                 QString("issue-note"));
    }

    void remindersWaitForTheirTime() {
        NotificationFixture f;
        const QDateTime start(QDate(2026, 3, 9), QTime(14, 0, 0), Qt::LocalTime);
        QDateTime clock = start;
        f.center.setClock([&] { return clock; });
        Preferences().setValue("snoozeDuration", 60);

        f.service.scheduleReminder(sessionTarget());
        f.service.scheduleReminder(sessionTarget()); // a moment later: a second, separate reminder
        f.service.scheduleReminder(issueTarget());
        f.service.scheduleReminderAt(sessionTarget(std::nullopt),
                                     QDateTime(QDate(2026, 3, 9), QTime(14, 30, 45)),
                                     QString("Check the deploy"));
        f.service.scheduleReminderAt(issueTarget(), QDateTime(QDate(2026, 3, 9), QTime(14, 30, 45)),
                                     QString(""));

        const QList<NotificationRequest> pending = f.center.pendingRequests();
        QCOMPARE(pending.size(), 5);
        const QRegularExpression sessionId("^reminder-session-abc-123-\\d+\\.\\d+$");
        QVERIFY2(sessionId.match(pending.at(0).identifier).hasMatch(), qPrintable(pending.at(0).identifier));
        QVERIFY(pending.at(0).identifier != pending.at(1).identifier);
        QVERIFY(pending.at(2).identifier.startsWith("reminder-issue-acme/shop-42-"));
        QCOMPARE(pending.at(0).fireDate, start.addSecs(3600));
        QCOMPARE(pending.at(3).fireDate, QDateTime(QDate(2026, 3, 9), QTime(14, 30, 0)));

        const NotificationContent& session = pending.at(0).content;
        QCOMPARE(session.title, QString("Reminder"));
        QCOMPARE(session.subtitle, QString::fromUtf8("shop · main"));
        QCOMPARE(session.body, QString("Fix the login"));
        QCOMPARE(session.categoryIdentifier, QString("SESSION_EVENT"));
        QCOMPARE(session.userInfo.value("isReminder"), QString("true"));
        QCOMPARE(pending.at(3).content.body, QString("Check the deploy"));
        QCOMPARE(pending.at(3).content.subtitle, QString("shop"));
        QCOMPARE(pending.at(4).content.body, QString("Login fails on Safari"));
        QCOMPARE(pending.at(4).content.categoryIdentifier, QString("ISSUE_REMINDER"));
        QCOMPARE(pending.at(4).content.userInfo,
                 (QMap<QString, QString>{
                     {"repoFullName", "acme/shop"}, {"issueNumber", "42"}, {"isReminder", "true"}}));

        // At 14:30 the two minute reminders come due; the others wait.
        clock = QDateTime(QDate(2026, 3, 9), QTime(14, 30, 0));
        f.center.deliverDueRequests();
        QVERIFY(f.waitFor(2));
        QCOMPARE(f.center.pendingRequests().size(), 3);
        QCOMPARE(f.server.notifications().at(0).body, QString("shop\nCheck the deploy"));
        QCOMPARE(f.server.notifications().at(1).actions, kIssueActions);
        QVERIFY(f.plays.isEmpty()); // reminders play no sound
    }

    void remindersSurviveARestart() {
        test::TempHome home;
        test::FakeNotificationServer server;
        const QString file = home.filePath("data/scheduled.json");
        const QDateTime start = QDateTime::currentDateTime();
        {
            NotificationCenter center(QDBusConnection::sessionBus(), file);
            center.setClock([&] { return start; });
            NotificationService service(&center, nullptr);
            service.scheduleReminder(sessionTarget()); // in 15 minutes
            service.scheduleReminderAt(issueTarget(), start.addDays(1), QString("tomorrow"));
        }
        QSignalSpy notified(&server, &test::FakeNotificationServer::notified);
        // The app comes back 20 minutes later: the first fell due meanwhile and is shown at once.
        NotificationCenter center(QDBusConnection::sessionBus(), file);
        center.setClock([&] { return start.addSecs(20 * 60); });
        NotificationService service(&center, nullptr);
        QVERIFY(notified.wait(5000));
        QCOMPARE(server.notifications().size(), 1);
        QCOMPARE(server.notifications().first().summary, QString("Reminder"));
        QCOMPARE(server.notifications().first().body, QString::fromUtf8("shop · main\nFix the login"));
        QCOMPARE(center.pendingRequests().size(), 1);
        QCOMPARE(center.pendingRequests().first().content.body, QString("tomorrow"));

        // A file that cannot be read is kept aside, not replaced by an empty list.
        center.setClock([&] { return start; });
        QFile::remove(file);
        home.write("data/scheduled.json", "[{\"identifier\": 1}]");
        NotificationCenter broken(QDBusConnection::sessionBus(), file);
        QVERIFY(broken.pendingRequests().isEmpty());
        QCOMPARE(home.read("data/scheduled.json.unreadable"), QByteArray("[{\"identifier\": 1}]"));
    }
};

QUORVEL_TEST_GUILESS_MAIN(NotificationServiceTest)

} // namespace notification_service_test

#include "test_notification_service.moc"
