// The calendar service over a calendar store in memory: the enabled set, access, fetches that
// answer late or out of order, and the reminder actions.
#include "calendar/CalendarOrder.h"
#include "calendar/CalendarService.h"
#include "calendar/EnabledCalendars.h"
#include "calendar/TodayReminders.h"
#include "support/AwaitTask.h"
#include "support/FakeCalendarBackend.h"
#include "support/TestMain.h"
#include "system/DebugLine.h"
#include "system/Preferences.h"

#include <QtTest>

#include <ctime>

namespace calendar_service_test {

using namespace quorvel;
using namespace quorvel::test;

const QDate kToday(2026, 3, 10);
const QDateTime kNow(kToday, QTime(10, 15));

CalendarInfo calendar(const QString& id, const QString& title = {}) {
    return CalendarInfo{id, title.isEmpty() ? id : title, QColor(Qt::blue),
                        QStringLiteral("On This Computer")};
}

CalendarEvent occurrence(const QString& id, const QString& calendarId, QTime start, QTime end,
                         bool allDay = false) {
    CalendarEvent e;
    e.id = id;
    e.calendarId = calendarId;
    e.title = id;
    e.isAllDay = allDay;
    e.start = allDay ? kToday.startOfDay() : QDateTime(kToday, start);
    e.end = allDay ? kToday.addDays(1).startOfDay() : QDateTime(kToday, end);
    return e;
}

Reminder reminder(const QString& uid, std::optional<QDateTime> due, bool completed = false,
                  std::optional<QDateTime> completedAt = std::nullopt,
                  const QString& listId = QStringLiteral("q")) {
    Reminder r;
    r.listId = listId;
    r.uid = uid;
    r.id = listId + QLatin1Char('/') + uid;
    r.title = uid;
    r.dueDate = due;
    r.isCompleted = completed;
    r.completionDate = completedAt;
    return r;
}

QStringList ids(const QList<CalendarEvent>& events) {
    QStringList result;
    for (const CalendarEvent& e : events)
        result.append(e.id);
    return result;
}

QStringList ids(const QList<Reminder>& reminders) {
    QStringList result;
    for (const Reminder& r : reminders)
        result.append(r.uid);
    return result;
}

QStringList ids(const QList<CalendarInfo>& calendars) {
    QStringList result;
    for (const CalendarInfo& c : calendars)
        result.append(c.id);
    return result;
}

QSet<QString> set(const QStringList& list) {
    return QSet<QString>(list.begin(), list.end());
}

// A service over a fake store with three calendars and the reminder list "Quorvel".
struct Fixture {
    QTemporaryDir folder;
    Preferences preferences{folder.filePath(QStringLiteral("Quorvel.json"))};
    FakeCalendarBackend* store = new FakeCalendarBackend;
    QDateTime now = kNow;
    std::unique_ptr<CalendarService> service;

    Fixture() {
        store->calendars = {calendar("A", "Work 10"), calendar("B", "Home"), calendar("C", "Work 2")};
        store->lists = {calendar("other", "Quorvel "), calendar("q", "Quorvel"), calendar("q2", "Quorvel")};
        store->storedEvents = {occurrence("a1", "A", QTime(9, 0), QTime(10, 0)),
                               occurrence("b1", "B", QTime(11, 0), QTime(12, 0)),
                               occurrence("c1", "C", QTime(8, 0), QTime(8, 30))};
    }
    void start() {
        service = std::make_unique<CalendarService>(store, &preferences, nullptr, [this] { return now; });
    }
    void settle() { QTest::qWait(CalendarService::kStoreChangeDelayMs + 50); }
};

class CalendarServiceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        qputenv("TZ", "America/New_York");
        tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // ---- which calendars are shown ----

    void toggledSets_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("toggled");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("all shown, hide B") << QStringList{} << "B" << QStringList{"A", "C"};
        QTest::newRow("show B again: all") << QStringList{"A", "C"} << "B" << QStringList{};
        QTest::newRow("none, show A") << QStringList{"__none__"} << "A" << QStringList{"__none__", "A"};
        QTest::newRow("none and A, show B, C") << QStringList{"__none__", "A", "B"} << "C" << QStringList{};
        // A stale id does not count: showing A beside a deleted X must not show B and C too.
        QTest::newRow("stale id stays out of the count")
            << QStringList{"X", "B"} << "A" << QStringList{"X", "A", "B"};
        QTest::newRow("stale id, last one shown") << QStringList{"X", "A", "B"} << "C" << QStringList{};
    }
    void toggledSets() {
        QFETCH(QStringList, before);
        QFETCH(QString, toggled);
        QFETCH(QStringList, after);
        const QList<CalendarInfo> available{calendar("A"), calendar("B"), calendar("C")};
        QCOMPARE(toggledCalendars(set(before), toggled, available), set(after));
    }

    // The choice is stored (also the one-element "__none__") and read back by the next start;
    // each change fetches only the chosen calendars, "none" asks the store nothing.
    void theChoiceIsStoredAndSearched() {
        Fixture f;
        f.start();
        QTRY_COMPARE(set(ids(f.service->todayEvents())), set({"a1", "b1", "c1"}));
        QCOMPARE(f.store->eventQueries.last(), std::nullopt); // every calendar

        f.service->toggleCalendar(QStringLiteral("B"));
        QTRY_COMPARE(set(ids(f.service->todayEvents())), set({"a1", "c1"}));
        // Searched in the order of the title sort: "Work 2" before "Work 10".
        QCOMPARE(f.store->eventQueries.last(), std::optional<QStringList>(QStringList{"C", "A"}));
        QCOMPARE(set(f.preferences.stringList(QStringLiteral("enabledCalendarIDs"))), set({"A", "C"}));

        const int queries = f.store->eventQueries.size();
        f.service->setAllCalendarsEnabled(false);
        QCOMPARE(f.service->todayEvents(), QList<CalendarEvent>());
        QCOMPARE(f.store->eventQueries.size(), queries);
        f.preferences.sync();
        Preferences reread(f.preferences.filePath());
        QCOMPARE(reread.value(QStringLiteral("enabledCalendarIDs")).toStringList(), QStringList{"__none__"});

        f.service.reset();
        FakeCalendarBackend* store = new FakeCalendarBackend;
        store->calendars = {calendar("A"), calendar("B")};
        store->storedEvents = {occurrence("a1", "A", QTime(9, 0), QTime(10, 0))};
        CalendarService restarted(store, &reread, nullptr, [] { return kNow; });
        QCOMPARE(restarted.enabledCalendarIDs(), set({"__none__"}));
        restarted.toggleCalendar(QStringLiteral("A"));
        QTRY_COMPARE(ids(restarted.todayEvents()), QStringList{"a1"});
        restarted.setAllCalendarsEnabled(true);
        QCOMPARE(restarted.enabledCalendarIDs(), QSet<QString>());
        QCOMPARE(reread.value(QStringLiteral("enabledCalendarIDs")).toStringList(), QStringList());
    }

    void storedChoiceThatIsNoListOfStrings_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("read");
        QTest::newRow("list") << QVariant(QVariantList{"A", "B"}) << QStringList{"A", "B"};
        QTest::newRow("one string") << QVariant(QStringLiteral("__none__")) << QStringList{"__none__"};
        QTest::newRow("number in the list") << QVariant(QVariantList{"A", 3}) << QStringList{};
        QTest::newRow("a map") << QVariant(QVariantMap{{"A", true}}) << QStringList{};
        QTest::newRow("absent") << QVariant() << QStringList{};
    }
    void storedChoiceThatIsNoListOfStrings() {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, read);
        QCOMPARE(enabledCalendarsFromStored(stored), set(read));
    }

    // Calendars by title as a file manager orders names; timed events by start, stable.
    void ordering() {
        const QList<CalendarInfo> sorted =
            sortedByTitle({calendar("1", "work 10"), calendar("2", "Work 2"), calendar("3", "Birthdays"),
                           calendar("4", "Work 2")});
        QCOMPARE(ids(sorted), (QStringList{"3", "2", "4", "1"}));

        const QList<CalendarEvent> events{occurrence("late", "A", QTime(14, 0), QTime(15, 0)),
                                          occurrence("day", "A", {}, {}, true),
                                          occurrence("first", "A", QTime(9, 0), QTime(10, 0)),
                                          occurrence("second", "B", QTime(9, 0), QTime(9, 30))};
        QCOMPARE(ids(timedEvents(events)), (QStringList{"first", "second", "late"}));
        QCOMPARE(ids(allDayEvents(events)), QStringList{"day"});
    }

    // ---- access ----

    void accessFlags_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("authorized");
        QTest::addColumn<bool>("denied");
        QTest::newRow("connecting") << 0 << false << false;
        QTest::newRow("restricted") << 1 << false << true;
        QTest::newRow("denied") << 2 << false << true;
        QTest::newRow("full") << 3 << true << false;
        QTest::newRow("write only") << 4 << false << false;
    }
    void accessFlags() {
        QFETCH(int, status);
        QFETCH(bool, authorized);
        QFETCH(bool, denied);
        Fixture f;
        f.store->status = CalendarAccess(status);
        f.start();
        QCOMPARE(f.service->isAuthorized(), authorized);
        QCOMPARE(f.service->isDenied(), denied);
        QCOMPARE(f.service->isRemindersAuthorized(), authorized);
        QTRY_COMPARE(f.service->availableCalendars().isEmpty(), !authorized);
    }

    // The connection coming up is a store change: flags, calendars and events follow.
    void theFirstConnectionLoadsEverything() {
        Fixture f;
        f.store->status = CalendarAccess::notDetermined;
        f.start();
        QVERIFY(f.store->eventQueries.isEmpty());
        f.store->setStatus(CalendarAccess::fullAccess);
        QTRY_VERIFY(f.service->isAuthorized());
        QTRY_COMPARE(f.service->todayEvents().size(), 3);
        QCOMPARE(ids(f.service->availableCalendars()), (QStringList{"B", "C", "A"}));
    }

    void requestAccess_data() {
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("statusAfter");
        QTest::addColumn<QString>("answerLine");
        QTest::addColumn<bool>("authorized");
        QTest::addColumn<bool>("denied");
        QTest::newRow("store answers")
            << true << QString() << 3 << "📅 [CalendarService] requestFullAccessToEvents returned: true"
            << true << false;
        QTest::newRow("store not running")
            << false << QString() << 1 << "📅 [CalendarService] requestFullAccessToEvents returned: false"
            << false << true;
        QTest::newRow("still undecided counts as refused")
            << false << QString() << 0 << "📅 [CalendarService] requestFullAccessToEvents returned: false"
            << false << true;
        QTest::newRow("attempt failed")
            << false << "No bus" << 1 << "📅 [CalendarService] requestFullAccessToEvents error: No bus"
            << false << true;
    }
    void requestAccess() {
        QFETCH(bool, granted);
        QFETCH(QString, error);
        QFETCH(int, statusAfter);
        QFETCH(QString, answerLine);
        QFETCH(bool, authorized);
        QFETCH(bool, denied);
        Fixture f;
        f.store->status = CalendarAccess::notDetermined;
        f.store->accessAnswer = {granted,
                                 error.isEmpty() ? std::nullopt : std::optional(CalendarError{error})};
        f.store->statusAfterRequest = CalendarAccess(statusAfter);
        f.start();
        QStringList lines;
        const auto previous = setDebugLineObserver([&](const QString& line) { lines.append(line); });
        QVERIFY(awaitTask(f.service->requestAccess()).ok());
        setDebugLineObserver(previous);
        QCOMPARE(lines,
                 (QStringList{"📅 [CalendarService] status before request: 0 (0=notDetermined, 1=restricted, "
                              "2=denied, 3=fullAccess)",
                              answerLine}));
        QCOMPARE(f.service->isAuthorized(), authorized);
        QCOMPARE(f.service->isDenied(), denied);
        QCOMPARE(f.service->availableCalendars().size(), authorized ? 3 : 0);
    }

    // ---- fetches ----

    // Of two fetches in flight, the one asked last decides, whichever answers last.
    void onlyTheNewestFetchApplies() {
        Fixture f;
        f.preferences.setValue(QStringLiteral("syncToAppleReminders"), true);
        f.store->storedReminders["q"] = {reminder("old", QDateTime(kToday, QTime(9, 0)))};
        f.start();
        QTRY_COMPARE(ids(f.service->todayReminders()), QStringList{"old"});
        QTRY_COMPARE(f.service->todayEvents().size(), 3);

        f.store->holdAnswers = true;
        f.service->fetchReminders();
        f.service->fetchTodayEvents();
        f.store->storedReminders["q"] = {reminder("new", QDateTime(kToday, QTime(9, 0)))};
        f.store->storedEvents.removeFirst();
        f.service->fetchReminders();
        f.service->fetchTodayEvents();
        QCOMPARE(f.store->pendingAnswers(), 4);
        f.store->release(3); // newest events
        f.store->release(2); // newest reminders
        QTRY_COMPARE(ids(f.service->todayReminders()), QStringList{"new"});
        QTRY_COMPARE(f.service->todayEvents().size(), 2);
        f.store->release(1); // older events
        f.store->release(0); // older reminders
        QTest::qWait(20);
        QCOMPARE(ids(f.service->todayReminders()), QStringList{"new"});
        QCOMPARE(f.service->todayEvents().size(), 2);
    }

    // A burst of store changes costs one reading; an unchanged reading notifies nobody.
    void storeChangesAreCoalescedAndQuiet() {
        Fixture f;
        f.start();
        QTRY_COMPARE(f.service->todayEvents().size(), 3);
        QSignalSpy events(f.service.get(), &CalendarService::todayEventsChanged);
        QSignalSpy calendars(f.service.get(), &CalendarService::availableCalendarsChanged);
        const int queries = f.store->eventQueries.size();
        for (int i = 0; i < 5; ++i)
            f.store->announceChange();
        f.settle();
        QTRY_COMPARE(f.store->eventQueries.size(), queries + 1);
        QCOMPARE(events.size(), 0);
        QCOMPARE(calendars.size(), 0);

        f.store->storedEvents.append(occurrence("late", "B", QTime(18, 0), QTime(19, 0)));
        f.store->announceChange();
        QTRY_COMPARE(events.size(), 1);
        QCOMPARE(f.service->todayEvents().size(), 4);
    }

    // The day-change line is written only when the last fetch was on another day; the new
    // day's events are fetched either way.
    void refreshAcrossMidnight() {
        Fixture f;
        f.start();
        QTRY_VERIFY(f.service->lastFetchDate().has_value());
        QStringList lines;
        const auto previous = setDebugLineObserver([&](const QString& line) { lines.append(line); });
        f.service->refresh();
        QTRY_COMPARE(f.service->lastFetchDate(), std::optional(kNow));
        QCOMPARE(lines, QStringList());

        f.now = QDateTime(kToday.addDays(1), QTime(0, 5));
        f.store->storedEvents = {occurrence("tomorrow", "A", QTime(9, 0), QTime(10, 0))};
        f.store->storedEvents.first().start = f.store->storedEvents.first().start.addDays(1);
        f.store->storedEvents.first().end = f.store->storedEvents.first().end.addDays(1);
        f.service->refresh();
        QCOMPARE(lines, QStringList{"📅 [CalendarService] day rollover detected, refreshing"});
        QTRY_COMPARE(ids(f.service->todayEvents()), QStringList{"tomorrow"});
        setDebugLineObserver(previous);
    }

    // ---- today's reminders ----

    void remindersOfToday_data() {
        QTest::addColumn<QList<Reminder>>("stored");
        QTest::addColumn<QStringList>("shown");
        const QDateTime yesterday(kToday.addDays(-1), QTime(15, 0));
        const QDateTime tomorrow(kToday.addDays(1), QTime(9, 0));
        const QDateTime todayAt9(kToday, QTime(9, 0));
        const QDateTime todayAt7(kToday, QTime(7, 0));
        QTest::newRow("overdue and open comes before today's")
            << QList<Reminder>{reminder("today", todayAt9), reminder("overdue", yesterday)}
            << QStringList{"overdue", "today"};
        QTest::newRow("due yesterday, completed today: kept after the open ones")
            << QList<Reminder>{reminder("done", yesterday, true, todayAt7), reminder("open", todayAt9)}
            << QStringList{"open", "done"};
        QTest::newRow("due and completed yesterday: dropped")
            << QList<Reminder>{reminder("old", yesterday, true, yesterday)} << QStringList{};
        QTest::newRow("due tomorrow: open dropped, completed today kept")
            << QList<Reminder>{reminder("later", tomorrow), reminder("early", tomorrow, true, todayAt7)}
            << QStringList{"early"};
        QTest::newRow("no due date, even completed today: dropped")
            << QList<Reminder>{reminder("none", std::nullopt),
                               reminder("none done", std::nullopt, true, todayAt7)}
            << QStringList{};
        QTest::newRow("a day without time is midnight: before timed ones")
            << QList<Reminder>{reminder("timed", todayAt7), reminder("day", kToday.startOfDay())}
            << QStringList{"day", "timed"};
        QTest::newRow("equal due dates keep the store's order")
            << QList<Reminder>{reminder("second", todayAt9), reminder("first", todayAt7),
                               reminder("third", todayAt9)}
            << QStringList{"first", "second", "third"};
    }
    void remindersOfToday() {
        QFETCH(QList<Reminder>, stored);
        QFETCH(QStringList, shown);
        QCOMPARE(ids(todayReminders(stored, kNow)), shown);
    }

    // Only the first list titled exactly "Quorvel" is read, and only with sync on.
    void whichRemindersAreRead() {
        Fixture f;
        f.store->storedReminders["q"] = {reminder("mine", QDateTime(kToday, QTime(9, 0)))};
        f.store->storedReminders["q2"] = {
            reminder("second list", QDateTime(kToday, QTime(9, 0)), false, {}, "q2")};
        f.store->storedReminders["other"] = {
            reminder("spaced", QDateTime(kToday, QTime(9, 0)), false, {}, "other")};
        f.start();
        QTest::qWait(20);
        QCOMPARE(f.store->reminderQueries, QStringList()); // sync off
        QCOMPARE(f.service->todayReminders(), QList<Reminder>());

        f.preferences.setValue(QStringLiteral("syncToAppleReminders"), true);
        f.service->refreshReminders();
        QTRY_COMPARE(ids(f.service->todayReminders()), QStringList{"mine"});
        QCOMPARE(f.store->reminderQueries, QStringList{"q"});

        f.preferences.setValue(QStringLiteral("syncToAppleReminders"), false);
        f.service->refreshReminders();
        QCOMPARE(f.service->todayReminders(), QList<Reminder>());

        f.preferences.setValue(QStringLiteral("syncToAppleReminders"), true);
        f.store->lists = {calendar("other", "quorvel")};
        f.service->refreshReminders();
        QTest::qWait(20);
        QCOMPARE(f.service->todayReminders(), QList<Reminder>());
    }

    // Ticking off shows at once; a refused save puts the old state back and says why.
    void completion() {
        Fixture f;
        f.preferences.setValue(QStringLiteral("syncToAppleReminders"), true);
        f.store->storedReminders["q"] = {reminder("walk", QDateTime(kToday, QTime(9, 0))),
                                         reminder("call", QDateTime(kToday, QTime(11, 0)))};
        f.start();
        QTRY_COMPARE(f.service->todayReminders().size(), 2);

        const Reminder walk = f.service->todayReminders().first();
        f.service->toggleReminderCompleted(walk);
        QCOMPARE(f.service->todayReminders().first().isCompleted, true);
        QCOMPARE(f.service->todayReminders().first().completionDate, std::optional(kNow));
        QTRY_COMPARE(f.store->completions.size(), 1);
        QCOMPARE(f.store->completions.first(), qMakePair(QStringLiteral("q/walk"), true));

        const Reminder done = f.service->todayReminders().first();
        f.service->toggleReminderCompleted(done);
        QCOMPARE(f.service->todayReminders().first().isCompleted, false);
        QCOMPARE(f.service->todayReminders().first().completionDate, std::nullopt);

        QStringList lines;
        const auto previous = setDebugLineObserver([&](const QString& line) { lines.append(line); });
        f.store->failNextCompletion = CalendarError{QStringLiteral("read-only list")};
        const Reminder call = f.service->todayReminders().last();
        f.service->toggleReminderCompleted(call);
        QCOMPARE(f.service->todayReminders().last().isCompleted, true);
        QTRY_COMPARE(f.service->todayReminders().last().isCompleted, false);
        setDebugLineObserver(previous);
        QCOMPARE(lines, QStringList{"📅 [CalendarService] failed to toggle reminder: read-only list"});
    }

    void deletion() {
        Fixture f;
        f.preferences.setValue(QStringLiteral("syncToAppleReminders"), true);
        f.store->storedReminders["q"] = {reminder("walk", QDateTime(kToday, QTime(9, 0))),
                                         reminder("call", QDateTime(kToday, QTime(11, 0)))};
        f.start();
        QTRY_COMPARE(f.service->todayReminders().size(), 2);

        QStringList lines;
        const auto previous = setDebugLineObserver([&](const QString& line) { lines.append(line); });
        f.store->failNextRemove = CalendarError{QStringLiteral("gone away")};
        f.service->deleteReminder(f.service->todayReminders().first());
        QTRY_COMPARE(lines, QStringList{"📅 [CalendarService] failed to delete reminder: gone away"});
        QCOMPARE(f.service->todayReminders().size(), 2);

        f.service->deleteReminder(f.service->todayReminders().first());
        QTRY_COMPARE(ids(f.service->todayReminders()), QStringList{"call"});
        QCOMPARE(f.store->storedReminders["q"].size(), 1);
        setDebugLineObserver(previous);
    }
};

QUORVEL_TEST_GUILESS_MAIN(CalendarServiceTest)

} // namespace calendar_service_test

#include "test_calendar_service.moc"
