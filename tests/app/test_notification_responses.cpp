// The user's answers to notifications, end to end: a notification server on the test session bus
// shows what the app posts and sends back the chosen action.
#include "app/AppDelegate.h"
#include "app/MenuBarViewModel.h"
#include "sessions/NotificationCenter.h"
#include "sessions/NotificationService.h"
#include "sessions/SoundPlayer.h"
#include "support/FakeNotificationServer.h"
#include "support/PrivateSessionBus.h"
#include "support/RecordingSoundOutput.h"
#include "support/TempHome.h"
#include "support/TestMain.h"
#include "system/Preferences.h"

#include <QSignalSpy>
#include <QtTest>

namespace notification_responses_test {

using namespace quorvel;

struct Fixture {
    Fixture()
        : center(QDBusConnection::sessionBus(), home.filePath("data/scheduled.json"))
        , player(std::make_unique<test::RecordingSoundOutput>(&plays),
                 qEnvironmentVariable("QUORVEL_SOURCE_DIR") + "/resources/sounds")
        , service(&center, &player) {
        delegate.setNotificationService(&service);
        delegate.setClock([this] { return now; });
        center.setClock([this] { return now; });
        delegate.openBoardWindow = [this] { ++boardOpened; };
        delegate.activateApplication = [this](const QString&) { ++activated; };
        delegate.onNotificationTapped = [this](const QString& id, bool inBoard) {
            taps.append({id, inBoard});
        };
    }

    bool waitFor(int count) {
        QSignalSpy spy(&server, &test::FakeNotificationServer::notified);
        while (server.notifications().size() < count)
            if (!spy.wait(5000))
                return false;
        return true;
    }

    // Sends `action` on the last shown notification and waits until the app has answered it.
    bool answer(const QString& action) {
        QSignalSpy responses(&center, &NotificationCenter::responseReceived);
        server.invokeAction(server.notifications().last().id, action);
        return responses.wait(5000);
    }

    void postWaiting() {
        service.notifySessionWaiting("shop", "Fix login", std::nullopt, "main", "abc-123", "/src/shop");
    }

    void postIssueReminder() {
        NotificationRequest request;
        request.identifier = "reminder-issue";
        request.content = {
            "Reminder", "acme/shop #42", "Login fails", NotificationService::kIssueReminderCategory,
            ReminderTarget{ReminderTarget::Issue{"acme/shop", 42, "Login fails"}}.notificationUserInfo()};
        center.add(request);
    }

    test::TempHome home;
    test::FakeNotificationServer server;
    NotificationCenter center;
    QList<test::RecordingSoundOutput::Play> plays;
    SoundPlayer player;
    NotificationService service;
    AppDelegate delegate;
    QDateTime now = QDateTime(QDate(2026, 5, 4), QTime(9, 0), Qt::UTC);
    int boardOpened = 0;
    int activated = 0;
    QList<QPair<QString, bool>> taps;
};

class NotificationResponsesTest : public QObject {
    Q_OBJECT

private slots:
    void sessionAnswers_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("inBoard");
        QTest::newRow("click") << "default" << true;
        QTest::newRow("open in board") << "OPEN_IN_BOARD" << true;
        QTest::newRow("resume in terminal") << "RESUME_IN_TERMINAL" << false;
    }

    void sessionAnswers() {
        QFETCH(QString, action);
        QFETCH(bool, inBoard);
        Fixture f;
        f.postWaiting();
        QVERIFY(f.waitFor(1));
        QVERIFY(f.answer(action));
        QCOMPARE(f.activated, 1);
        QCOMPARE(f.boardOpened, inBoard ? 1 : 0);
        QCOMPARE(f.taps, (QList<QPair<QString, bool>>{{"abc-123", inBoard}}));
    }

    void anIssueReminderOnlyOpensTheBoard() {
        Fixture f;
        f.postIssueReminder();
        QVERIFY(f.waitFor(1));
        QVERIFY(f.answer("default"));
        QCOMPARE(f.boardOpened, 1);
        QVERIFY(f.taps.isEmpty());
    }

    void aNotificationWithoutSubjectIsIgnored() {
        Fixture f;
        NotificationRequest request;
        request.identifier = "usage-limit";
        request.content = {"Usage", "", "80% used", NotificationService::kSessionEventCategory, {}};
        f.center.add(request);
        QVERIFY(f.waitFor(1));
        QVERIFY(f.answer("OPEN_IN_BOARD"));
        QCOMPARE(f.activated, 0);
        QCOMPARE(f.boardOpened, 0);
    }

    void remindLaterPostsASilentCopyLater_data() {
        QTest::addColumn<QVariant>("storedMinutes");
        QTest::addColumn<int>("delaySeconds");
        QTest::newRow("default") << QVariant() << 900;
        QTest::newRow("five minutes") << QVariant(5) << 300;
        QTest::newRow("seven is not a choice") << QVariant(7) << 900;
    }

    void remindLaterPostsASilentCopyLater() {
        QFETCH(QVariant, storedMinutes);
        QFETCH(int, delaySeconds);
        Fixture f; // its HOME holds the preferences
        if (storedMinutes.isValid())
            Preferences().setValue("snoozeDuration", storedMinutes);
        f.postWaiting();
        QVERIFY(f.waitFor(1));
        const auto first = f.server.notifications().first();
        QVERIFY(f.answer("SNOOZE"));
        QVERIFY(f.answer("SNOOZE")); // a second snooze replaces the first
        QCOMPARE(f.activated, 0);
        QCOMPARE(f.center.pendingRequests().size(), 1);
        const NotificationRequest pending = f.center.pendingRequests().first();
        QCOMPARE(pending.identifier, QString("reminder-abc-123"));
        QCOMPARE(pending.fireDate, f.now.addSecs(delaySeconds));
        QCOMPARE(pending.content.categoryIdentifier, QString("SESSION_EVENT"));
        QCOMPARE(pending.content.userInfo,
                 (QMap<QString, QString>{{"sessionId", "abc-123"}, {"projectPath", "/src/shop"}}));

        f.now = f.now.addSecs(delaySeconds - 1);
        f.center.deliverDueRequests();
        QTest::qWait(100);
        QCOMPARE(f.server.notifications().size(), 1);
        f.now = f.now.addSecs(1);
        f.center.deliverDueRequests();
        QVERIFY(f.waitFor(2));
        const auto again = f.server.notifications().last();
        QCOMPARE(again.summary, first.summary);
        QCOMPARE(again.body, first.body);
        QCOMPARE(again.actions, first.actions);
        QCOMPARE(f.plays.size(), 1); // only the first one made a sound
    }

    void remindLaterOnAnIssueKeepsItsSubject() {
        Fixture f;
        f.postIssueReminder();
        QVERIFY(f.waitFor(1));
        QVERIFY(f.answer("SNOOZE"));
        const NotificationRequest pending = f.center.pendingRequests().value(0);
        QCOMPARE(pending.identifier, QString("reminder-42"));
        QCOMPARE(pending.content.userInfo,
                 (QMap<QString, QString>{
                     {"repoFullName", "acme/shop"}, {"issueNumber", "42"}, {"isReminder", "true"}}));
        QCOMPARE(pending.content.categoryIdentifier, QString("ISSUE_REMINDER"));
    }

    void tapsReachTheCoordinatorWhileItLives() {
        auto coordinator = std::make_unique<MenuBarViewModel>();
        const auto route = AppDelegate::routeNotificationTap(coordinator.get());
        route("abc-123", true);
        QCOMPARE(coordinator->pendingResumeSessionID(), QString("abc-123"));
        coordinator->setPendingResumeSessionID(std::nullopt);
        route("not-listed", false); // no such session: nothing
        QVERIFY(!coordinator->pendingResumeSessionID());
        coordinator.reset();
        route("abc-123", true); // gone: nothing, no crash
    }

    void reopeningWithoutVisibleWindowsRunsTheHandler() {
        AppDelegate delegate;
        int reopened = 0;
        delegate.reopenHandler = [&] { ++reopened; };
        QVERIFY(delegate.applicationShouldHandleReopen(true));
        QVERIFY(delegate.applicationShouldHandleReopen(false));
        QTRY_COMPARE(reopened, 1);
        QTest::qWait(50);
        QCOMPARE(reopened, 1);
    }
};

int notificationResponsesMain(int argc, char** argv) {
    // The notification server's name is owned on a bus of this program's own.
    quorvel::test::PrivateSessionBus bus;
    if (!bus.isRunning()) {
        qCritical("could not start a private session bus");
        return 1;
    }
    QApplication app(argc, argv);
    NotificationResponsesTest test;
    return QTest::qExec(&test, argc, argv);
}

QUORVEL_TEST_ENTRY(notificationResponsesMain)

} // namespace notification_responses_test

#include "test_notification_responses.moc"
