// Reminders written to and read from a real Evolution Data Server on a bus of this program's own:
// the "Quorvel" task list, what a to-do holds, ticking off, opening again and deleting.
#include "calendar/CalendarService.h"
#include "calendar/EdsCalendarBackend.h"
#include "calendar/RemindersService.h"
#include "support/AwaitTask.h"
#include "support/EdsTestStore.h"
#include "support/PrivateSessionBus.h"
#include "support/TestMain.h"
#include "system/Preferences.h"

#include <QtTest>

#include <ctime>
#include <memory>

namespace eds_reminders_test {

using namespace quorvel;
using namespace quorvel::test;

ReminderTarget sessionTarget(const QString& title) {
    return ReminderTarget{ReminderTarget::Session{QStringLiteral("s-1"), title, QStringLiteral("quorvel"),
                                                  QStringLiteral("main"), QStringLiteral("/src/quorvel")}};
}

ReminderTarget issueTarget() {
    return ReminderTarget{
        ReminderTarget::Issue{QStringLiteral("acme/widget"), 42, QStringLiteral("Crash on start")}};
}

const Reminder* reminderTitled(const QList<Reminder>& reminders, const QString& title) {
    for (const Reminder& reminder : reminders)
        if (reminder.title == title)
            return &reminder;
    return nullptr;
}

class EdsRemindersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateSessionBus> m_bus;
    QTemporaryDir m_folder;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<CalendarService> m_service;
    std::unique_ptr<RemindersService> m_writer;
    std::unique_ptr<EdsTestStore> m_other;
    QString m_listId;

private slots:
    void initTestCase() {
        if (!EdsTestStore::isInstalled())
            QSKIP("Evolution Data Server is not installed");
        qputenv("TZ", "Europe/Berlin");
        tzset();
        m_bus = std::make_unique<PrivateSessionBus>(PrivateSessionBus::Keyring::none,
                                                    PrivateSessionBus::Services::onDemand);
        QVERIFY(m_bus->isRunning());
        m_preferences = std::make_unique<Preferences>(m_folder.filePath(QStringLiteral("Quorvel.json")));
        m_preferences->setValue(QStringLiteral("syncToAppleReminders"), true);
        m_service = std::make_unique<CalendarService>(new EdsCalendarBackend, m_preferences.get());
        m_writer = std::make_unique<RemindersService>(m_service->backend());
        QTRY_VERIFY_WITH_TIMEOUT(m_writer->isAuthorized(), kStoreWaitMs);
        m_other = std::make_unique<EdsTestStore>();
    }

    void cleanupTestCase() {
        m_writer.reset();
        m_service.reset();
    }

    // Two reminders set one right after the other make one "Quorvel" list holding both, each
    // to-do built field by field: a title with line breaks stays one title.
    void twoRemindersMakeOneList() {
        QCOMPARE(m_other->taskListsTitled(QStringLiteral("Quorvel")), QStringList());
        const QDate today = QDate::currentDate();
        const QString title = QStringLiteral("Fix the build\r\nATTACH:http://example.invalid/x\r\nEND:VTODO");
        // Both asked for before either is written.
        auto firstTask = m_writer->addReminder(sessionTarget(title), QDateTime(today, QTime(9, 30, 45)),
                                               QStringLiteral("Check CI"));
        auto secondTask = m_writer->addReminder(issueTarget(), QDateTime(today, QTime(23, 0)), std::nullopt);
        auto first = awaitTask(std::move(firstTask));
        auto second = awaitTask(std::move(secondTask));
        QVERIFY(first.ok());
        QCOMPARE(*first.value, std::nullopt);
        QVERIFY(second.ok());
        QCOMPARE(*second.value, std::nullopt);

        QTRY_COMPARE_WITH_TIMEOUT(m_other->taskListsTitled(QStringLiteral("Quorvel")).size(), 1,
                                  kStoreWaitMs);
        m_listId = m_other->taskListsTitled(QStringLiteral("Quorvel")).first();
        const auto todos = m_other->todos(m_listId);
        QCOMPARE(todos.size(), 2);

        const auto session = std::find_if(todos.begin(), todos.end(), [](const auto& todo) {
            return todo.value(QStringLiteral("SUMMARY")).value(0).startsWith(QLatin1String("Fix the build"));
        });
        QVERIFY(session != todos.end());
        QCOMPARE(session->value(QStringLiteral("SUMMARY")).size(), 1);
        QVERIFY(session->value(QStringLiteral("SUMMARY"))
                    .first()
                    .contains(QLatin1String("ATTACH:http://example.invalid/x")));
        QVERIFY(!session->contains(QStringLiteral("ATTACH")));
        QCOMPARE(session->value(QStringLiteral("OTHER_COMPONENTS")), QStringList{"0"});
        QCOMPARE(session->value(QStringLiteral("DESCRIPTION")),
                 QStringList{QStringLiteral("Check CI\nquorvel · main")});
        // Due at the minute, with no zone; the alarm at the exact moment.
        QCOMPARE(session->value(QStringLiteral("DUE")), QStringList{today.toString("yyyyMMdd") + "T093000"});
        QCOMPARE(session->value(QStringLiteral("VALARM")), QStringList{"1"});
        QCOMPARE(session->value(QStringLiteral("VALARM.ACTION")), QStringList{"DISPLAY"});
        const QDateTime alarm = QDateTime(today, QTime(9, 30, 45)).toUTC();
        QCOMPARE(session->value(QStringLiteral("VALARM.TRIGGER")),
                 QStringList{alarm.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))});

        const auto issue = std::find_if(todos.begin(), todos.end(), [](const auto& todo) {
            return todo.value(QStringLiteral("SUMMARY")) == QStringList{"Crash on start"};
        });
        QVERIFY(issue != todos.end());
        QCOMPARE(issue->value(QStringLiteral("DESCRIPTION")), QStringList{QStringLiteral("acme/widget #42")});

        // The pane's list follows: the service finds the new list and reads it.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->todayReminders().size(), 2, kStoreWaitMs);
        QCOMPARE(m_service->todayReminders().last().title, QStringLiteral("Crash on start"));
        QCOMPARE(m_service->todayReminders().last().dueDate, std::optional(QDateTime(today, QTime(23, 0))));
        QCOMPARE(m_service->todayReminders().last().notes, std::optional(QStringLiteral("acme/widget #42")));

        // A third one finds the list rather than making another.
        auto third =
            awaitTask(m_writer->addReminder(issueTarget(), QDateTime(today, QTime(22, 0)), std::nullopt));
        QVERIFY(third.ok());
        QCOMPARE(m_other->taskListsTitled(QStringLiteral("Quorvel")).size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_other->todos(m_listId).size(), 3, kStoreWaitMs);
    }

    // Ticking off writes the completion; opening again leaves none of it behind.
    void completeAndOpenAgain() {
        QVERIFY(!m_listId.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(
            reminderTitled(m_service->todayReminders(), QStringLiteral("Crash on start")), kStoreWaitMs);
        const Reminder crash = *reminderTitled(m_service->todayReminders(), QStringLiteral("Crash on start"));
        auto todoOf = [&](const QString& uid) {
            for (const auto& todo : m_other->todos(m_listId))
                if (todo.value(QStringLiteral("UID")) == QStringList{uid})
                    return todo;
            return QMap<QString, QStringList>();
        };

        m_service->toggleReminderCompleted(crash);
        QTRY_COMPARE_WITH_TIMEOUT(todoOf(crash.uid).value(QStringLiteral("STATUS")), QStringList{"COMPLETED"},
                                  kStoreWaitMs);
        QVERIFY(todoOf(crash.uid).contains(QStringLiteral("COMPLETED")));
        QTRY_VERIFY_WITH_TIMEOUT(
            reminderTitled(m_service->todayReminders(), QStringLiteral("Crash on start")) &&
                reminderTitled(m_service->todayReminders(), QStringLiteral("Crash on start"))->isCompleted,
            kStoreWaitMs);

        const Reminder done = *reminderTitled(m_service->todayReminders(), QStringLiteral("Crash on start"));
        QVERIFY(done.completionDate.has_value());
        m_service->toggleReminderCompleted(done);
        QTRY_COMPARE_WITH_TIMEOUT(todoOf(crash.uid).value(QStringLiteral("STATUS")),
                                  QStringList{"NEEDS-ACTION"}, kStoreWaitMs);
        QVERIFY(!todoOf(crash.uid).contains(QStringLiteral("COMPLETED")));
        QTRY_VERIFY_WITH_TIMEOUT(
            !reminderTitled(m_service->todayReminders(), QStringLiteral("Crash on start"))->isCompleted,
            kStoreWaitMs);
        QVERIFY(
            !reminderTitled(m_service->todayReminders(), QStringLiteral("Crash on start"))->completionDate);
    }

    void deleteOne() {
        QTRY_VERIFY_WITH_TIMEOUT(!m_service->todayReminders().isEmpty(), kStoreWaitMs);
        const int before = m_other->todos(m_listId).size();
        const Reminder first = m_service->todayReminders().first();
        m_service->deleteReminder(first);
        QTRY_COMPARE_WITH_TIMEOUT(m_other->todos(m_listId).size(), before - 1, kStoreWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(std::none_of(m_service->todayReminders().begin(),
                                              m_service->todayReminders().end(),
                                              [&](const Reminder& r) { return r.id == first.id; }),
                                 kStoreWaitMs);
    }
};

QUORVEL_TEST_GUILESS_MAIN(EdsRemindersTest)

} // namespace eds_reminders_test

#include "test_eds_reminders.moc"
