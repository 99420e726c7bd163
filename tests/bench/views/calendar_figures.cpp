// The calendar pane's figures: a fetch of a busy day (40 events, 20 reminders) applied to the
// pane, with one event and one reminder changed, and with nothing changed.
#include "ViewFigures.h"

#include "calendar/CalendarService.h"
#include "support/FakeCalendarBackend.h"
#include "system/Preferences.h"
#include "views/calendar/CalendarPaneView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

namespace quorvel::bench {

namespace calendar_figures {

constexpr int kEvents = 40;
constexpr int kAllDayEvents = 4;
constexpr int kReminders = 20;

// A pane shown offscreen over a store holding a busy day.
struct CalendarBench {
    QTemporaryDir folder;
    Preferences preferences{folder.filePath(QStringLiteral("Quorvel.json"))};
    test::FakeCalendarBackend* store = new test::FakeCalendarBackend;
    QDateTime now = QDateTime(QDate::currentDate(), QTime(13, 0));
    std::unique_ptr<CalendarService> service;
    std::unique_ptr<CalendarPaneView> pane;
    int round = 0;

    CalendarBench() {
        preferences.setValue(QStringLiteral("syncToAppleReminders"), true);
        const QDate today = now.date();
        for (int c = 0; c < 4; ++c)
            store->calendars.append(
                CalendarInfo{QStringLiteral("calendar-%1").arg(c), QStringLiteral("Calendar %1").arg(c),
                             QColor::fromHsv(c * 80, 160, 220), QStringLiteral("On This Computer")});
        store->lists = {CalendarInfo{"q", "Quorvel", std::nullopt, "On This Computer"}};
        for (int i = 0; i < kEvents; ++i) {
            CalendarEvent event;
            event.id = QStringLiteral("event-%1").arg(i);
            event.calendarId = store->calendars[i % 4].id;
            event.calendarColor = store->calendars[i % 4].color;
            event.title = QStringLiteral("Meeting number %1 about the release").arg(i);
            event.isAllDay = i < kAllDayEvents;
            event.start =
                event.isAllDay ? today.startOfDay() : QDateTime(today, QTime(7 + (i % 14), (i * 7) % 60));
            event.end =
                event.isAllDay ? today.addDays(1).startOfDay() : event.start.addSecs(1800 + 600 * (i % 4));
            event.location = i % 3 == 0 ? QStringLiteral("Room %1").arg(i) : QString();
            store->storedEvents.append(event);
        }
        for (int i = 0; i < kReminders; ++i) {
            Reminder reminder;
            reminder.listId = QStringLiteral("q");
            reminder.uid = QStringLiteral("reminder-%1").arg(i);
            reminder.id = QStringLiteral("q/") + reminder.uid;
            reminder.title = QStringLiteral("Follow up on session %1").arg(i);
            reminder.notes = QStringLiteral("storefront · fix/checkout-%1").arg(i);
            reminder.dueDate = QDateTime(today, QTime(8 + i % 12, (i * 11) % 60));
            reminder.isCompleted = i % 5 == 0;
            store->storedReminders[reminder.listId].append(reminder);
        }
        const QDateTime moment = now;
        auto clock = [moment] { return moment; };
        store->holdAnswers = true;
        service = std::make_unique<CalendarService>(store, &preferences, nullptr, clock);
        pane = std::make_unique<CalendarPaneView>(service.get(), &preferences, nullptr, clock);
        pane->resize(CalendarPaneView::kWidth, 900);
        pane->show();
        apply(false); // the first fill
    }

    // Milliseconds from asking the store again to the pane showing its answers.
    double apply(bool changed) {
        if (changed) {
            ++round;
            store->storedEvents[kAllDayEvents + round % (kEvents - kAllDayEvents)].title =
                QStringLiteral("Moved meeting %1").arg(round);
            store->storedReminders["q"][round % kReminders].title =
                QStringLiteral("Changed reminder %1").arg(round);
        }
        const int answered = store->heldAnswersGiven();
        QElapsedTimer timer;
        timer.start();
        service->refresh();
        const int asked = store->pendingAnswers();
        while (store->pendingAnswers() > 0)
            store->release(0);
        while (store->heldAnswersGiven() < answered + asked)
            QCoreApplication::processEvents();
        return timer.nsecsElapsed() / 1e6;
    }
};

CalendarBench& calendarBench() {
    // Left to the end of the process: its widgets must not outlive the application object.
    static CalendarBench* bench = new CalendarBench;
    return *bench;
}

const FigureRegistration applyChanged("calendar_apply_ms", "ms", [](ViewBench&) {
    return medianOf(9, [] { return calendarBench().apply(true); });
});

const FigureRegistration calendarApplyUnchanged("calendar_apply_unchanged_ms", "ms", [](ViewBench&) {
    return medianOf(9, [] { return calendarBench().apply(false); });
});

} // namespace calendar_figures

} // namespace quorvel::bench
