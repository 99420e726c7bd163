// Without Evolution Data Server on the bus: the calendar is restricted at once, nothing prompts,
// nothing is written, and asking again says so.
#include "calendar/CalendarService.h"
#include "calendar/EdsCalendarBackend.h"
#include "calendar/RemindersService.h"
#include "support/AwaitTask.h"
#include "support/PrivateSessionBus.h"
#include "support/TestMain.h"
#include "system/DebugLine.h"
#include "system/Preferences.h"

#include <QtTest>

#include <memory>

namespace eds_absent_test {

using namespace quorvel;
using namespace quorvel::test;

class EdsAbsentTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateSessionBus> m_bus;

private slots:
    void initTestCase() {
        m_bus = std::make_unique<PrivateSessionBus>();
        QVERIFY(m_bus->isRunning());
    }

    void restrictedWithoutTheStore() {
        QTemporaryDir folder;
        Preferences preferences(folder.filePath(QStringLiteral("Quorvel.json")));
        preferences.setValue(QStringLiteral("syncToAppleReminders"), true);
        CalendarService service(new EdsCalendarBackend, &preferences);
        RemindersService writer(service.backend());
        QTRY_VERIFY(service.isDenied());
        QCOMPARE(service.isAuthorized(), false);
        QCOMPARE(service.isRemindersAuthorized(), false);
        QCOMPARE(service.availableCalendars(), QList<CalendarInfo>());
        QCOMPARE(service.backend()->taskLists(), QList<CalendarInfo>());
        QCOMPARE(service.backend()->defaultTaskListId(), std::nullopt);
        QCOMPARE(service.todayReminders(), QList<Reminder>());

        QStringList lines;
        const auto previous = setDebugLineObserver([&](const QString& line) { lines.append(line); });
        QVERIFY(awaitTask(service.requestAccess()).ok());
        setDebugLineObserver(previous);
        QCOMPARE(lines,
                 (QStringList{"📅 [CalendarService] status before request: 1 (0=notDetermined, 1=restricted, "
                              "2=denied, 3=fullAccess)",
                              "📅 [CalendarService] requestFullAccessToEvents returned: false"}));
        QCOMPARE(service.isDenied(), true);

        // The writer has no access: a reminder is skipped, not reported as a failure.
        QCOMPARE(writer.isAuthorized(), false);
        const ReminderTarget target{
            ReminderTarget::Issue{QStringLiteral("acme/widget"), 7, QStringLiteral("Flaky")}};
        auto added =
            awaitTask(writer.addReminder(target, QDateTime::currentDateTime().addSecs(3600), std::nullopt));
        QVERIFY(added.ok());
        QCOMPARE(*added.value, std::nullopt);
        QCOMPARE(service.backend()->taskLists(), QList<CalendarInfo>());
    }
};

QUORVEL_TEST_GUILESS_MAIN(EdsAbsentTest)

} // namespace eds_absent_test

#include "test_eds_absent.moc"
