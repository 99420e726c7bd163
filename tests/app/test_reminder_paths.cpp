// The coordinator's part of the reminder paths over a calendar store in memory: the task list with
// sync on, failures handed to the caller, and turning sync on and off.
#include "app/MenuBarViewModel.h"
#include "calendar/CalendarService.h"
#include "calendar/RemindersService.h"
#include "sessions/NotificationCenter.h"
#include "support/AwaitTask.h"
#include "support/FakeCalendarBackend.h"
#include "support/TestMain.h"
#include "system/Preferences.h"

#include <QPointer>
#include <QtTest>

#include <memory>

namespace reminder_paths_test {

using namespace quorvel;
using namespace quorvel::test;

ReminderTarget issue() {
    return ReminderTarget{
        ReminderTarget::Issue{QStringLiteral("acme/widget"), 42, QStringLiteral("Crash on start")}};
}

// A coordinator whose calendar store is a fake the test keeps a hand on.
struct Coordinator {
    QPointer<FakeCalendarBackend> store;
    std::unique_ptr<MenuBarViewModel> model;

    explicit Coordinator(CalendarAccess status = CalendarAccess::fullAccess) {
        model = std::make_unique<MenuBarViewModel>(nullptr, [&] {
            auto* fake = new FakeCalendarBackend;
            fake->status = status;
            fake->lists = {CalendarInfo{"q", "Quorvel", std::nullopt, "On This Computer"}};
            store = fake;
            return fake;
        });
    }
};

class ReminderPathsTest : public QObject {
    Q_OBJECT

    Preferences m_preferences;

private slots:
    void init() { m_preferences.remove(QStringLiteral("syncToAppleReminders")); }

    // The task-list step writes only with sync on and a writer present.
    void writingNeedsSyncAndAWriter() {
        Coordinator c;
        QVERIFY(!c.model->reminders()->remindersService());
        const QDateTime when(QDate::currentDate().addDays(1), QTime(9, 30, 45));
        auto written =
            awaitTask(c.model->reminders()->writeReminder(issue(), when, QStringLiteral("look at logs")));
        QVERIFY(written.ok());
        QCOMPARE(*written.value, std::nullopt);

        c.model->reminders()->setRemindersService(new RemindersService(c.store, c.model.get()));
        QVERIFY(awaitTask(c.model->reminders()->writeReminder(issue(), when, std::nullopt)).ok());
        QCOMPARE(c.store->added.size(), 0); // sync off

        m_preferences.setValue(QStringLiteral("syncToAppleReminders"), true);
        QVERIFY(awaitTask(c.model->reminders()->writeReminder(issue(), when, QStringLiteral("look at logs")))
                    .ok());
        QCOMPARE(c.store->added.size(), 1);
        QCOMPARE(c.store->added.first().first, QStringLiteral("q"));
        QCOMPARE(c.store->added.first().second.notes, QStringLiteral("look at logs\nacme/widget #42"));
        QCOMPARE(c.store->added.first().second.due, QDateTime(when.date(), QTime(9, 30)));
    }

    // Sync stored on: the writer exists from the start.
    void syncStoredOnWritesFromTheStart() {
        m_preferences.setValue(QStringLiteral("syncToAppleReminders"), true);
        Coordinator c;
        QVERIFY(c.model->reminders()->remindersService());
        QVERIFY(awaitTask(c.model->reminders()->writeReminder(
                              issue(), QDateTime::currentDateTime().addSecs(60), std::nullopt))
                    .ok());
        QCOMPARE(c.store->added.size(), 1);
    }

    // "Remind me later": the notification, and a to-do due after the snooze duration, no note.
    void theQuickReminder() {
        m_preferences.setValue(QStringLiteral("syncToAppleReminders"), true);
        Coordinator c;
        const qsizetype notifications = c.model->notificationCenter()->pendingRequests().size();
        const QDateTime before = QDateTime::currentDateTime();
        auto reminded = awaitTask(c.model->reminders()->remindAfterSnooze(issue()));
        QVERIFY(reminded.ok());
        QCOMPARE(*reminded.value, std::nullopt);
        QCOMPARE(c.model->notificationCenter()->pendingRequests().size(), notifications + 1);
        QCOMPARE(c.store->added.size(), 1);
        const NewReminder later = c.store->added.first().second;
        QCOMPARE(later.notes, QStringLiteral("acme/widget #42"));
        // Fifteen minutes, the snooze duration when none is chosen.
        QVERIFY(later.alarm >= before.addSecs(15 * 60) &&
                later.alarm <= QDateTime::currentDateTime().addSecs(15 * 60));
    }

    // A to-do the store refused comes back as a message for the presenter to show.
    void aRefusedWriteIsReported() {
        m_preferences.setValue(QStringLiteral("syncToAppleReminders"), true);
        Coordinator c;
        c.store->failNextAdd = CalendarError{QStringLiteral("quota exceeded")};
        auto written = awaitTask(c.model->reminders()->writeReminder(
            issue(), QDateTime::currentDateTime().addSecs(60), std::nullopt));
        QVERIFY(written.ok());
        QVERIFY(written.value->has_value());
        QVERIFY2(written.value->value().contains(QLatin1String("quota exceeded")),
                 qPrintable(written.value->value()));
    }

    void turningSyncOnAndOff_data() {
        QTest::addColumn<int>("statusBefore");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("synced");
        QTest::newRow("store connected") << int(CalendarAccess::fullAccess) << true << true;
        QTest::newRow("store answers the retry") << int(CalendarAccess::restricted) << true << true;
        QTest::newRow("store not running") << int(CalendarAccess::restricted) << false << false;
    }
    void turningSyncOnAndOff() {
        QFETCH(int, statusBefore);
        QFETCH(bool, answer);
        QFETCH(bool, synced);
        Coordinator c{CalendarAccess(statusBefore)};
        c.store->accessAnswer = {answer, std::nullopt};
        c.store->statusAfterRequest = answer ? CalendarAccess::fullAccess : CalendarAccess::restricted;
        QSignalSpy writers(c.model->reminders(), &ReminderScheduler::remindersServiceChanged);
        auto on = awaitTask(c.model->reminders()->setReminderSync(true));
        QVERIFY(on.ok());
        QCOMPARE(*on.value, synced);
        QCOMPARE(writers.size(), 1);
        QVERIFY(c.model->reminders()->remindersService());
        QCOMPARE(m_preferences.value(QStringLiteral("syncToAppleReminders")), QVariant(synced));
        // Turning on reads the task list at once.
        if (synced)
            QTRY_COMPARE(c.store->reminderQueries, QStringList{"q"});

        auto off = awaitTask(c.model->reminders()->setReminderSync(false));
        QVERIFY(off.ok());
        QCOMPARE(m_preferences.value(QStringLiteral("syncToAppleReminders")), QVariant(false));
        QVERIFY(c.model->reminders()->remindersService()); // the writer stays
    }

    // Turned off while the store is still being asked: off wins, also when the store then answers.
    void turningOffDuringTheAttemptWins() {
        Coordinator c(CalendarAccess::restricted);
        c.store->holdAnswers = true;
        c.store->accessAnswer = {true, std::nullopt};
        c.store->statusAfterRequest = CalendarAccess::fullAccess;
        auto on = c.model->reminders()->setReminderSync(true);
        QTRY_COMPARE(c.store->pendingAnswers(), 1);
        QVERIFY(awaitTask(c.model->reminders()->setReminderSync(false)).ok());
        c.store->setStatus(CalendarAccess::fullAccess);
        c.store->release(0);
        auto outcome = awaitTask(std::move(on));
        QVERIFY(outcome.ok());
        QCOMPARE(*outcome.value, false);
        QCOMPARE(m_preferences.value(QStringLiteral("syncToAppleReminders")), QVariant(false));
    }
};

QUORVEL_TEST_MAIN(ReminderPathsTest)

} // namespace reminder_paths_test

#include "test_reminder_paths.moc"
