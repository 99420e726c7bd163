// Scenes of the calendar pane: both access prompts, a full day, an empty day, and the reminder
// sheet for an issue (the session one is common-reminder-sheet).
#include "ShotRegistry.h"

#include "app/MenuBarViewModel.h"
#include "calendar/CalendarService.h"
#include "support/FakeCalendarBackend.h"
#include "support/ViewFixture.h"
#include "system/Preferences.h"
#include "views/calendar/CalendarPaneView.h"
#include "views/common/Divider.h"
#include "views/common/ReminderSheet.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>

namespace quorvel::shots {

namespace calendar_scenes {

// The day the calendar scenes show, at 14:20 local time.
QDateTime sceneNow(ShotContext& context) {
    return QDateTime(context.fixture.now().toLocalTime().date(), QTime(14, 20));
}

CalendarEvent event(const QDateTime& now, const QString& id, const QString& title, QTime start, QTime end,
                    const QColor& color, const QString& location = {}) {
    CalendarEvent e;
    e.id = id;
    e.calendarId = color.name();
    e.title = title;
    e.start = QDateTime(now.date(), start);
    e.end = QDateTime(now.date(), end);
    e.location = location;
    e.calendarColor = color;
    return e;
}

Reminder reminder(const QDateTime& now, const QString& uid, const QString& title, QTime due,
                  const QString& notes, bool completed = false) {
    Reminder r;
    r.listId = QStringLiteral("quorvel");
    r.uid = uid;
    r.id = r.listId + QLatin1Char('/') + uid;
    r.title = title;
    r.notes = notes;
    r.dueDate = QDateTime(now.date(), due);
    r.isCompleted = completed;
    if (completed)
        r.completionDate = now.addSecs(-1800);
    return r;
}

// A window holding only the pane, over a store that holds what `fill` puts in it.
Shot paneShot(ShotContext& context, CalendarAccess access,
              const std::function<void(test::FakeCalendarBackend&)>& fill) {
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Quorvel"));
    auto* store = new test::FakeCalendarBackend;
    store->status = access;
    store->calendars = {CalendarInfo{"#3478f6", "Work", QColor("#3478f6"), "On This Computer"},
                        CalendarInfo{"#34c759", "Personal", QColor("#34c759"), "On This Computer"}};
    store->lists = {CalendarInfo{"quorvel", "Quorvel", std::nullopt, "On This Computer"}};
    if (fill)
        fill(*store);
    const QDateTime now = sceneNow(context);
    auto clock = [now] { return now; };
    // Settings of the scene's own, reminder sync on: the coordinator's stay as they are.
    auto* preferences =
        new Preferences(QDir::temp().filePath(QStringLiteral("calendar-scenes/Quorvel.json")), window);
    preferences->setValue(QStringLiteral("syncToAppleReminders"), true);
    auto* service = new CalendarService(store, preferences, window, clock);
    auto* layout = new QHBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* pane = new CalendarPaneView(service, preferences, window, clock);
    pane->setFixedWidth(CalendarPaneView::kWidth);
    layout->addWidget(pane);
    return Shot{window, nullptr, {CalendarPaneView::kWidth, 760}, 300};
}

const SceneRegistration prompt("calendar-prompt", [](ShotContext& context) {
    return paneShot(context, CalendarAccess::notDetermined, {});
});

const SceneRegistration refused("calendar-prompt-refused", [](ShotContext& context) {
    return paneShot(context, CalendarAccess::restricted, {});
});

const SceneRegistration noEvents("calendar-no-events", [](ShotContext& context) {
    return paneShot(context, CalendarAccess::fullAccess, {});
});

const SceneRegistration fullDay("calendar-pane", [](ShotContext& context) {
    const QDateTime now = sceneNow(context);
    return paneShot(context, CalendarAccess::fullAccess, [now](test::FakeCalendarBackend& store) {
        const QColor work("#3478f6");
        const QColor personal("#34c759");
        store.storedEvents = {
            event(now, "standup", "Standup", QTime(9, 30), QTime(9, 45), work, "Room 4"),
            event(now, "review", "Design review: checkout flow", QTime(11, 0), QTime(12, 0), work),
            event(now, "lunch", "Lunch with Ana", QTime(12, 30), QTime(13, 30), personal, "Café Nord"),
            event(now, "pairing", "Pairing on payments-api", QTime(14, 0), QTime(15, 30), work),
            event(now, "release", "Release 2.4", QTime(16, 30), QTime(17, 0), work),
        };
        CalendarEvent offsite =
            event(now, "offsite", "Team offsite week", QTime(0, 0), QTime(0, 0), personal);
        offsite.isAllDay = true;
        offsite.end = offsite.start.addDays(1);
        store.storedEvents.append(offsite);
        store.storedReminders["quorvel"] = {
            reminder(now, "r1", "Fix checkout button in Firefox", QTime(11, 0),
                     "Check the CI run\nstorefront · fix/firefox"),
            reminder(now, "r2", "Crash on start", QTime(16, 0), "acme/payments-api #42"),
            reminder(now, "r3", "Update the changelog", QTime(9, 0), "docs-site · main", true),
        };
    });
});

const SceneRegistration issueReminderSheet("calendar-reminder-sheet-issue", [](ShotContext& context) {
    auto* window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("Quorvel"));
    window->setCentralWidget(new QWidget);
    const ReminderTarget target{
        ReminderTarget::Issue{QStringLiteral("acme/payments-api"), 42,
                              QStringLiteral("Refunds fail for orders paid in two currencies")}};
    auto* sheet =
        new ReminderSheet(target, {}, context.fixture.now().toLocalTime().addSecs(3600), {}, window);
    sheet->present();
    return Shot{window, sheet, {760, 480}};
});

} // namespace calendar_scenes

} // namespace quorvel::shots
