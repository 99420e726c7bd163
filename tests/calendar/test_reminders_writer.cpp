// The reminder writer over a calendar store in memory: what a to-do holds, the one "Quorvel"
// list, failures handed back to the caller, and access.
#include "calendar/CalendarService.h"
#include "calendar/RemindersService.h"
#include "support/AwaitTask.h"
#include "support/FakeCalendarBackend.h"
#include "support/TestMain.h"

#include <QtTest>

#include <ctime>

namespace reminders_writer_test {

using namespace quorvel;
using namespace quorvel::test;

ReminderTarget session(std::optional<QString> branch) {
    return ReminderTarget{
        ReminderTarget::Session{QStringLiteral("s-1"), QStringLiteral("Refactor the parser"),
                                QStringLiteral("quorvel"), branch, QStringLiteral("/src/quorvel")}};
}

ReminderTarget issue() {
    return ReminderTarget{
        ReminderTarget::Issue{QStringLiteral("acme/widget"), 42, QStringLiteral("Crash on start")}};
}

const QDateTime kMoment(QDate(2026, 3, 10), QTime(9, 30, 45));

std::optional<CalendarError> add(RemindersService& writer, const ReminderTarget& target,
                                 const std::optional<QString>& note = std::nullopt) {
    auto outcome = awaitTask(writer.addReminder(target, kMoment, note));
    if (!outcome.ok())
        return CalendarError{QStringLiteral("did not finish")};
    return *outcome.value;
}

class RemindersWriterTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        qputenv("TZ", "America/New_York");
        tzset();
    }

    void toDoText_data() {
        QTest::addColumn<ReminderTarget>("target");
        QTest::addColumn<std::optional<QString>>("note");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notes");
        QTest::newRow("session, branch, note")
            << session(QStringLiteral("main")) << std::optional<QString>(QStringLiteral("Check CI"))
            << "Refactor the parser"
            << "Check CI\nquorvel · main";
        QTest::newRow("session without branch, no note")
            << session(std::nullopt) << std::optional<QString>() << "Refactor the parser"
            << "quorvel";
        QTest::newRow("empty branch, empty note")
            << session(QString()) << std::optional<QString>(QString()) << "Refactor the parser"
            << "quorvel";
        QTest::newRow("issue") << issue() << std::optional<QString>() << "Crash on start"
                               << "acme/widget #42";
        QTest::newRow("a note of spaces is kept")
            << issue() << std::optional<QString>(QStringLiteral("   ")) << "Crash on start"
            << "   \nacme/widget #42";
    }
    void toDoText() {
        QFETCH(ReminderTarget, target);
        QFETCH(std::optional<QString>, note);
        QFETCH(QString, title);
        QFETCH(QString, notes);
        const NewReminder reminder = RemindersService::newReminder(target, kMoment, note);
        QCOMPARE(reminder.title, title);
        QCOMPARE(reminder.notes, notes);
        // Due at the minute; the alarm at the moment itself.
        QCOMPARE(reminder.due, QDateTime(kMoment.date(), QTime(9, 30)));
        QCOMPARE(reminder.alarm, kMoment);
    }

    // Two reminders with the list missing make one list, also when the store lists a new list
    // only later; both go into it. Later ones use the listed list.
    void oneListForManyReminders() {
        FakeCalendarBackend store;
        store.lists = {CalendarInfo{"personal", "Personal", std::nullopt, "On This Computer"}};
        store.defaultList = QStringLiteral("personal");
        store.listNewListsLater = true;
        RemindersService writer(&store);
        QVERIFY(writer.isAuthorized());

        auto first = writer.addReminder(issue(), kMoment, std::nullopt);
        auto second = writer.addReminder(session(QStringLiteral("main")), kMoment, std::nullopt);
        QVERIFY(awaitTask(std::move(first)).ok());
        QVERIFY(awaitTask(std::move(second)).ok());
        QCOMPARE(store.createdLists, QStringList{"created-1"});
        QCOMPARE(store.added.size(), 2);
        QCOMPARE(store.added[0].first, QStringLiteral("created-1"));
        QCOMPARE(store.added[1].first, QStringLiteral("created-1"));

        store.publishCreatedLists();
        QCOMPARE(add(writer, issue()), std::nullopt);
        QCOMPARE(store.createdLists.size(), 1);
        QCOMPARE(store.added.last().first, QStringLiteral("created-1"));

        // The user deletes the list: the next reminder makes a new one.
        store.lists.removeLast();
        QCOMPARE(add(writer, issue()), std::nullopt);
        QCOMPARE(store.createdLists, (QStringList{"created-1", "created-2"}));
        QCOMPARE(store.added.last().first, QStringLiteral("created-2"));
    }

    void anExistingListIsUsed() {
        FakeCalendarBackend store;
        store.lists = {CalendarInfo{"a", "quorvel", {}, {}}, CalendarInfo{"b", "Quorvel", {}, {}},
                       CalendarInfo{"c", "Quorvel", {}, {}}};
        RemindersService writer(&store);
        QCOMPARE(add(writer, issue()), std::nullopt);
        QCOMPARE(store.createdLists, QStringList());
        QCOMPARE(store.added.first().first, QStringLiteral("b"));
    }

    // A list that cannot be made sends the reminder to the default list; without one, and when
    // the store refuses the to-do, the caller learns why.
    void failures() {
        FakeCalendarBackend store;
        store.defaultList = QStringLiteral("personal");
        RemindersService writer(&store);
        store.failNextCreate = CalendarError{QStringLiteral("read-only account")};
        QCOMPARE(add(writer, issue()), std::nullopt);
        QCOMPARE(store.added.last().first, QStringLiteral("personal"));

        store.defaultList.reset();
        store.failNextCreate = CalendarError{QStringLiteral("read-only account")};
        QCOMPARE(add(writer, issue()), std::optional(CalendarError{QStringLiteral("read-only account")}));

        store.failNextAdd = CalendarError{QStringLiteral("quota exceeded")};
        QCOMPARE(add(writer, issue()), std::optional(CalendarError{QStringLiteral("quota exceeded")}));
        QCOMPARE(store.added.size(), 1);
    }

    // Without access nothing is written and no list made; the connection coming up gives access.
    void access() {
        FakeCalendarBackend store;
        store.status = CalendarAccess::notDetermined;
        RemindersService writer(&store);
        QSignalSpy changed(&writer, &RemindersService::isAuthorizedChanged);
        QCOMPARE(writer.isAuthorized(), false);
        QCOMPARE(add(writer, issue()), std::nullopt);
        QCOMPARE(store.createdLists, QStringList());
        QCOMPARE(store.added.size(), 0);

        store.setStatus(CalendarAccess::fullAccess);
        QCOMPARE(writer.isAuthorized(), true);
        QCOMPARE(changed.size(), 1);

        store.setStatus(CalendarAccess::restricted);
        store.accessAnswer = {false, std::nullopt};
        store.statusAfterRequest = CalendarAccess::restricted;
        QCOMPARE(writer.isAuthorized(), false);
        QVERIFY(awaitTask(writer.requestAccess()).ok());
        QCOMPARE(writer.isAuthorized(), false);
        store.accessAnswer = {true, std::nullopt};
        store.statusAfterRequest = CalendarAccess::fullAccess;
        QVERIFY(awaitTask(writer.requestAccess()).ok());
        QCOMPARE(writer.isAuthorized(), true);
    }

    // "Open System Settings" starts the accounts settings when they are installed.
    void openSettings() {
        QTemporaryDir bin;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));
        FakeCalendarBackend* store = new FakeCalendarBackend;
        CalendarService service(store, nullptr);
        QCOMPARE(service.openPrivacySettings(), false);

        const QString record = bin.filePath(QStringLiteral("arguments"));
        QFile script(bin.filePath(QStringLiteral("gnome-control-center")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(record) + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(service.openPrivacySettings());
        auto recorded = [&] {
            QFile file(record);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QTRY_COMPARE(recorded(), QByteArray("online-accounts\n"));
        qputenv("PATH", path);
    }
};

QUORVEL_TEST_GUILESS_MAIN(RemindersWriterTest)

} // namespace reminders_writer_test

#include "test_reminders_writer.moc"
