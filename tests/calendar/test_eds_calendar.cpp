// Today's events read from a real Evolution Data Server on a bus of this program's own.
#include "calendar/CalendarService.h"
#include "calendar/EdsCalendarBackend.h"
#include "calendar/EnabledCalendars.h"
#include "support/EdsTestStore.h"
#include "support/PrivateSessionBus.h"
#include "support/TestMain.h"
#include "system/Preferences.h"

#include <QtTest>

#include <ctime>
#include <memory>

namespace eds_calendar_test {

using namespace quorvel;
using namespace quorvel::test;

QByteArray day(const QDate& date) {
    return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

QStringList titles(const QList<CalendarEvent>& events) {
    QStringList result;
    for (const CalendarEvent& event : events)
        result.append(event.title);
    result.sort();
    return result;
}

const CalendarEvent* eventTitled(const QList<CalendarEvent>& events, const QString& title) {
    for (const CalendarEvent& event : events)
        if (event.title == title)
            return &event;
    return nullptr;
}

class EdsCalendarTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateSessionBus> m_bus;
    QDate m_today;

private slots:
    void initTestCase() {
        if (!EdsTestStore::isInstalled())
            QSKIP("Evolution Data Server is not installed");
        // The bus hands its environment to the store's processes: same zone on both sides.
        qputenv("TZ", "America/New_York");
        tzset();
        m_today = QDate::currentDate();
        const QDate tomorrow = m_today.addDays(1);
        EdsTestStore::seedPersonalCalendar(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Quorvel tests//EN\r\n"
            "BEGIN:VEVENT\r\nUID:daily-standup\r\nDTSTAMP:20240101T000000Z\r\n"
            "DTSTART:20240101T090000\r\nDTEND:20240101T093000\r\nRRULE:FREQ=DAILY\r\n"
            "SUMMARY:Standup\r\nLOCATION:Room 4\r\nEND:VEVENT\r\n"
            "BEGIN:VEVENT\r\nUID:review-tomorrow\r\nDTSTAMP:20240101T000000Z\r\n"
            "DTSTART:" +
            day(tomorrow) + "T100000\r\nDTEND:" + day(tomorrow) +
            "T110000\r\nSUMMARY:Review tomorrow\r\nEND:VEVENT\r\n"
            "BEGIN:VEVENT\r\nUID:holiday\r\nDTSTAMP:20240101T000000Z\r\n"
            "DTSTART;VALUE=DATE:" +
            day(m_today) + "\r\nDTEND;VALUE=DATE:" + day(tomorrow) +
            "\r\nSUMMARY:Company holiday\r\nEND:VEVENT\r\n"
            "BEGIN:VEVENT\r\nUID:ended-yesterday\r\nDTSTAMP:20240101T000000Z\r\n"
            "DTSTART;VALUE=DATE:" +
            day(m_today.addDays(-1)) + "\r\nDTEND;VALUE=DATE:" + day(m_today) +
            "\r\nSUMMARY:Yesterday only\r\nEND:VEVENT\r\n"
            "END:VCALENDAR\r\n");
        m_bus = std::make_unique<PrivateSessionBus>(PrivateSessionBus::Keyring::none,
                                                    PrivateSessionBus::Services::onDemand);
        QVERIFY(m_bus->isRunning());
    }

    // A daily event shows today with today's times, an all-day event of today is all-day, and
    // neither tomorrow's event nor yesterday's all-day event is today's.
    void todaysOccurrencesOfTheStore() {
        Preferences preferences;
        CalendarService service(new EdsCalendarBackend, &preferences);
        QCOMPARE(service.isAuthorized(), false); // still connecting
        QCOMPARE(service.isDenied(), false);
        QTRY_VERIFY_WITH_TIMEOUT(service.isAuthorized(), kStoreWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(titles(service.todayEvents()),
                                  (QStringList{QStringLiteral("Company holiday"), QStringLiteral("Standup")}),
                                  kStoreWaitMs);

        const CalendarEvent* standup = eventTitled(service.todayEvents(), QStringLiteral("Standup"));
        QVERIFY(standup);
        QCOMPARE(standup->start, QDateTime(m_today, QTime(9, 0)));
        QCOMPARE(standup->end, QDateTime(m_today, QTime(9, 30)));
        QCOMPARE(standup->isAllDay, false);
        QCOMPARE(standup->location, QStringLiteral("Room 4"));
        QCOMPARE(standup->calendarId, QStringLiteral("system-calendar"));
        // One id per occurrence: the calendar, the event's UID and the recurrence.
        QVERIFY2(standup->id.startsWith(QStringLiteral("system-calendar/daily-standup/") + day(m_today)),
                 qPrintable(standup->id));

        const CalendarEvent* holiday = eventTitled(service.todayEvents(), QStringLiteral("Company holiday"));
        QVERIFY(holiday);
        QCOMPARE(holiday->isAllDay, true);
        QCOMPARE(holiday->start, m_today.startOfDay());
        QCOMPARE(service.allDayEvents().size(), 1);
        QCOMPARE(service.timedEvents().size(), 1);
        QCOMPARE(service.timedEvents().first().title, QStringLiteral("Standup"));

        const auto calendars = service.availableCalendars();
        const auto personal = std::find_if(calendars.begin(), calendars.end(), [](const CalendarInfo& c) {
            return c.id == QLatin1String("system-calendar");
        });
        QVERIFY(personal != calendars.end());
        QCOMPARE(personal->title, QStringLiteral("Personal"));
        QVERIFY(personal->color.has_value());
        QCOMPARE(standup->calendarColor, personal->color);
    }

    // A service that goes while its calls are out (connecting, reading) leaves nothing behind
    // that answers into it.
    void aServiceGoneWhileTheStoreAnswers() {
        Preferences preferences;
        for (int stage = 0; stage < 3; ++stage) {
            auto service = std::make_unique<CalendarService>(new EdsCalendarBackend, &preferences);
            if (stage >= 1)
                QTRY_VERIFY_WITH_TIMEOUT(service->isAuthorized(), kStoreWaitMs); // clients connecting now
            if (stage == 2)
                service->refresh();
            service.reset();
            QTest::qWait(300);
        }
        CalendarService service(new EdsCalendarBackend, &preferences);
        QTRY_VERIFY_WITH_TIMEOUT(service.todayEvents().size() >= 2, kStoreWaitMs);
    }

    // An event another program adds for today appears without any refresh being asked for.
    void anEventAddedElsewhereAppears() {
        Preferences preferences;
        CalendarService service(new EdsCalendarBackend, &preferences);
        QTRY_VERIFY_WITH_TIMEOUT(service.todayEvents().size() >= 2, kStoreWaitMs);

        EdsTestStore other;
        QVERIFY(other.isConnected());
        const QString error =
            other.addEvent(QStringLiteral("system-calendar"),
                           "BEGIN:VEVENT\r\nUID:added-elsewhere\r\nDTSTAMP:20240101T000000Z\r\n"
                           "DTSTART:" +
                               day(m_today) + "T140000\r\nDTEND:" + day(m_today) +
                               "T150000\r\nSUMMARY:Added elsewhere\r\nEND:VEVENT\r\n");
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(eventTitled(service.todayEvents(), QStringLiteral("Added elsewhere")),
                                 kStoreWaitMs);
    }

    // Hiding a calendar hides its events and is remembered by the next start.
    void aHiddenCalendarStaysHidden() {
        Preferences preferences;
        {
            CalendarService service(new EdsCalendarBackend, &preferences);
            QTRY_VERIFY_WITH_TIMEOUT(service.availableCalendars().size() >= 2, kStoreWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(!service.todayEvents().isEmpty(), kStoreWaitMs);
            service.toggleCalendar(QStringLiteral("system-calendar"));
            QTRY_VERIFY_WITH_TIMEOUT(service.todayEvents().isEmpty(), kStoreWaitMs);
            QVERIFY(!service.enabledCalendarIDs().contains(QStringLiteral("system-calendar")));
        }
        preferences.sync();
        Preferences reread(preferences.filePath());
        CalendarService restarted(new EdsCalendarBackend, &reread);
        QVERIFY(!restarted.enabledCalendarIDs().isEmpty());
        QVERIFY(!restarted.enabledCalendarIDs().contains(QStringLiteral("system-calendar")));
        QTRY_VERIFY_WITH_TIMEOUT(restarted.isAuthorized(), kStoreWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(restarted.lastFetchDate().has_value(), kStoreWaitMs);
        QVERIFY(restarted.todayEvents().isEmpty());
    }
};

QUORVEL_TEST_GUILESS_MAIN(EdsCalendarTest)

} // namespace eds_calendar_test

#include "test_eds_calendar.moc"
