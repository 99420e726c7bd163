// The calendar pane driven as a user would, over a calendar service whose store is in memory:
// the access prompt, the day's sections, the calendar filter, reminder rows and the timeline.
#include "calendar/CalendarService.h"
#include "support/FakeCalendarBackend.h"
#include "support/TestMain.h"
#include "system/DebugLine.h"
#include "system/Preferences.h"
#include "views/calendar/CalendarContentView.h"
#include "views/calendar/CalendarDateHeader.h"
#include "views/calendar/CalendarEventBlock.h"
#include "views/calendar/CalendarFilterMenu.h"
#include "views/calendar/CalendarPaneView.h"
#include "views/calendar/CalendarPermissionView.h"
#include "views/calendar/CalendarReminderRow.h"
#include "views/calendar/CalendarSections.h"
#include "views/calendar/CalendarTimelineView.h"
#include "views/common/EmptyState.h"
#include "views/common/Palette.h"
#include "views/common/TextStyle.h"

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include <ctime>
#include <memory>

namespace calendar_pane_test {

using namespace quorvel;
using namespace quorvel::test;

const QDate kToday(2026, 3, 10);
const QDateTime kNow(kToday, QTime(14, 30));

CalendarEvent timed(const QString& id, QTime start, QTime end,
                    const QString& calendarId = QStringLiteral("work")) {
    CalendarEvent e;
    e.id = id;
    e.calendarId = calendarId;
    e.title = id;
    e.start = QDateTime(kToday, start);
    e.end = QDateTime(kToday, end);
    e.calendarColor = QColor(Qt::darkCyan);
    return e;
}

CalendarEvent allDay(const QString& id) {
    CalendarEvent e = timed(id, QTime(0, 0), QTime(0, 0));
    e.isAllDay = true;
    e.end = e.start.addDays(1);
    return e;
}

Reminder reminder(const QString& uid, QTime due, const QString& notes = {}) {
    Reminder r;
    r.listId = QStringLiteral("q");
    r.uid = uid;
    r.id = QStringLiteral("q/") + uid;
    r.title = uid;
    r.dueDate = QDateTime(kToday, due);
    if (!notes.isNull())
        r.notes = notes;
    return r;
}

QPushButton* buttonTexted(QWidget* root, const QString& text) {
    for (QPushButton* button : root->findChildren<QPushButton*>())
        if (button->text() == text && button->isVisibleTo(root))
            return button;
    return nullptr;
}

// A pane over a fake store: one calendar "work" (and "home"), the task list "Quorvel", sync on.
struct Pane {
    QTemporaryDir folder;
    Preferences preferences{folder.filePath(QStringLiteral("Quorvel.json"))};
    FakeCalendarBackend* store = new FakeCalendarBackend;
    std::unique_ptr<CalendarService> service;
    std::unique_ptr<CalendarPaneView> pane;

    explicit Pane(CalendarAccess status = CalendarAccess::fullAccess) {
        preferences.setValue(QStringLiteral("syncToAppleReminders"), true);
        store->status = status;
        store->calendars = {CalendarInfo{"work", "Work", QColor(Qt::darkCyan), "On This Computer"}};
        store->lists = {CalendarInfo{"q", "Quorvel", std::nullopt, "On This Computer"}};
    }
    void show() {
        auto clock = [] { return kNow; };
        service = std::make_unique<CalendarService>(store, &preferences, nullptr, clock);
        pane = std::make_unique<CalendarPaneView>(service.get(), &preferences, nullptr, clock);
        pane->resize(CalendarPaneView::kWidth, 800);
        pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(pane.get()));
    }
    CalendarContentView* content() const { return pane->content(); }
};

class CalendarPaneTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        qputenv("TZ", "America/New_York");
        tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // While the first connection runs: "See Your Schedule"; its button connects again and says
    // so; when the store does not answer, the refused form with the Linux text.
    void theAccessPrompt() {
        Pane p(CalendarAccess::notDetermined);
        p.store->accessAnswer = {false, std::nullopt};
        p.store->statusAfterRequest = CalendarAccess::restricted;
        p.show();
        QVERIFY(!p.pane->showsContent());
        QCOMPARE(p.pane->permission()->face()->title(), QStringLiteral("See Your Schedule"));
        QVERIFY(buttonTexted(p.pane->permission(), QStringLiteral("Open System Settings")));

        QStringList lines;
        const auto previous = setDebugLineObserver([&](const QString& line) { lines.append(line); });
        QPushButton* allow = buttonTexted(p.pane->permission(), QStringLiteral("Allow Calendar Access"));
        QVERIFY(allow);
        QTest::mouseClick(allow, Qt::LeftButton);
        QTRY_COMPARE(p.pane->permission()->face()->title(), QStringLiteral("Calendar Access Needed"));
        setDebugLineObserver(previous);
        QCOMPARE(p.store->accessRequests, 1);
        QCOMPARE(lines.last(),
                 QStringLiteral("📅 [CalendarService] requestFullAccessToEvents returned: false"));
        QCOMPARE(p.pane->permission()->face()->description(),
                 QStringLiteral(
                     "Quorvel reads your calendars through Evolution Data Server, which is not running on "
                     "this computer."));
        QVERIFY(buttonTexted(p.pane->permission(), QStringLiteral("Open System Settings")));
        QVERIFY(!buttonTexted(p.pane->permission(), QStringLiteral("Allow Calendar Access")));

        // The store comes up: the day replaces the prompt.
        p.store->setStatus(CalendarAccess::fullAccess);
        QTRY_VERIFY(p.pane->showsContent());
    }

    // Without the desktop's accounts settings, "Open System Settings" says where calendars come from.
    void settingsWithoutTheAccountsProgram() {
        QTemporaryDir bin;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));
        Pane p(CalendarAccess::restricted);
        p.show();
        QPushButton* settings = buttonTexted(p.pane->permission(), QStringLiteral("Open System Settings"));
        QVERIFY(settings);
        settings->click();
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = p.pane->findChild<QMessageBox*>()));
        QVERIFY2((box->text() + box->informativeText()).contains(QLatin1String("evolution-data-server")),
                 qPrintable(box->text() + box->informativeText()));
        box->close();
        qputenv("PATH", path);
    }

    void emptyAndAllDay() {
        Pane p;
        p.show();
        QTRY_VERIFY(p.service->lastFetchDate().has_value());
        QVERIFY(p.pane->showsContent());
        QVERIFY(p.content()->noEvents()->isVisibleTo(p.pane.get()));
        QCOMPARE(p.content()->noEvents()->title(), QStringLiteral("No Events Today"));
        QCOMPARE(p.content()->noEvents()->description(),
                 QStringLiteral("Your calendar is clear \u2014 a great day for deep work."));
        QVERIFY(!p.content()->allDaySection()->isVisibleTo(p.pane.get()));
        // The date stands at the leading edge, also without a second line.
        QCOMPARE(p.content()->header()->dateLabel()->x(), 12);

        // All-day events alone still leave "No Events Today" under them.
        p.store->storedEvents = {allDay("Holiday")};
        p.store->announceChange();
        QTRY_VERIFY(p.content()->allDaySection()->isVisibleTo(p.pane.get()));
        QVERIFY(p.content()->allDaySection()->block("Holiday"));
        QVERIFY(!p.content()->allDaySection()->block("Holiday")->isPast());
        QVERIFY(p.content()->noEvents()->isVisibleTo(p.pane.get()));
        QCOMPARE(p.content()->header()->secondLine(), QString());
    }

    // The next event and its countdown; the timeline places, dims and scrolls.
    void timedEventsAndTheTimeline() {
        Pane p;
        p.store->storedEvents = {timed("Standup", QTime(9, 30), QTime(10, 15)),
                                 timed("Review", QTime(14, 0), QTime(14, 30)),
                                 timed("Planning", QTime(16, 0), QTime(17, 30))};
        p.show();
        QTRY_VERIFY(p.content()->timeline());
        CalendarTimelineView* timeline = p.content()->timeline();
        QVERIFY(!p.content()->noEvents()->isVisibleTo(p.pane.get()));
        QCOMPARE(p.content()->header()->secondLine(), QStringLiteral("Planning in 1h 30m"));

        CalendarEventBlock* standup = timeline->block("Standup");
        QVERIFY(standup);
        QCOMPARE(standup->geometry().top(), 608);
        QCOMPARE(standup->geometry().height(), 48);
        QCOMPARE(standup->geometry().left(), 54);
        QVERIFY(standup->isPast());
        QVERIFY(!timeline->block("Review")->isPast()); // ends at this very moment
        QVERIFY(!timeline->block("Planning")->isPast());
        QCOMPARE(timeline->markerTop(), 928 - 4);
        // Shown at 14:30: the 13:00 row at the top.
        QTRY_COMPARE(timeline->verticalScrollBar()->value(), 13 * 64);

        // An unchanged reading keeps the blocks; a changed event keeps its block too.
        p.store->storedEvents[2].title = QStringLiteral("Planning (moved)");
        p.store->announceChange();
        QTRY_COMPARE(timeline->block("Planning")->accessibleName(), QStringLiteral("Planning (moved)"));
        QCOMPARE(p.content()->timeline(), timeline);
        QCOMPARE(timeline->block("Standup"), standup);

        // Every event over: "All done for today"; no timed events: no timeline.
        p.store->storedEvents = {timed("Standup", QTime(9, 30), QTime(10, 15))};
        p.store->announceChange();
        QTRY_COMPARE(p.content()->header()->secondLine(), QStringLiteral("All done for today"));
        p.store->storedEvents.clear();
        p.store->announceChange();
        QTRY_VERIFY(!p.content()->timeline());
        QVERIFY(p.content()->noEvents()->isVisibleTo(p.pane.get()));
    }

    // The time range is drawn whatever the block's height: under the title in a tall block, after
    // it on one line in a block of the smallest height (a quarter of an hour), whole in both; the
    // location only where there is room for it.
    void theTimeRangeShowsAtEveryHeight_data() {
        QTest::addColumn<QTime>("end");
        QTest::addColumn<bool>("sameLine");
        QTest::addColumn<bool>("location");
        QTest::newRow("15 minutes") << QTime(9, 15) << true << false;
        QTest::newRow("1 hour") << QTime(10, 0) << false << true;
    }
    void theTimeRangeShowsAtEveryHeight() {
        QFETCH(QTime, end);
        QFETCH(bool, sameLine);
        QFETCH(bool, location);
        Pane p;
        CalendarEvent event = timed("A rather long meeting title", QTime(9, 0), end);
        event.location = QStringLiteral("Room 4");
        p.store->storedEvents = {event};
        p.show();
        QTRY_VERIFY(p.content()->timeline());
        CalendarEventBlock* block = p.content()->timeline()->block(event.id);
        QVERIFY(block);
        const auto lines = block->textLines();
        const auto find = [&](CalendarEventBlock::TextLine::Role role) {
            for (const auto& line : lines)
                if (line.role == role)
                    return std::optional(line);
            return std::optional<CalendarEventBlock::TextLine>();
        };
        const auto time = find(CalendarEventBlock::TextLine::Role::timeRange);
        const auto title = find(CalendarEventBlock::TextLine::Role::title);
        QVERIFY(time && title);
        QCOMPARE(time->text, QStringLiteral("9:00\u202fAM \u2013 ") + QLocale().toString(end, "h:mm") +
                                 QStringLiteral("\u202fAM"));
        QVERIFY2(block->rect().contains(time->rect),
                 qPrintable(QStringLiteral("%1 x %2").arg(time->rect.y()).arg(time->rect.height())));
        const QFontMetrics caption(textstyle::font(TextStyle::caption));
        QVERIFY(time->rect.width() >= caption.horizontalAdvance(time->text));
        QVERIFY(time->rect.height() >= caption.height() || sameLine);
        QCOMPARE(time->rect.top() == title->rect.top(), sameLine);
        QCOMPARE(find(CalendarEventBlock::TextLine::Role::location).has_value(), location);
    }

    // The filter shows with two calendars or more; each entry is ticked while its calendar
    // shows; choosing one stores the choice; "Show All" ticks them all again.
    void theCalendarFilter() {
        Pane p;
        p.show();
        CalendarFilterMenu* filter = p.content()->header()->filterMenu();
        QTRY_VERIFY(p.service->isAuthorized());
        QVERIFY(!filter->isVisibleTo(p.pane.get()));

        p.store->calendars.append(CalendarInfo{"home", "Home", QColor(Qt::red), "On This Computer"});
        p.store->calendars.append(CalendarInfo{"amp", "R&D", QColor(Qt::green), "On This Computer"});
        p.store->announceChange();
        QTRY_VERIFY(filter->isVisibleTo(p.pane.get()));
        QCOMPARE(filter->accessibleName(), QStringLiteral("Filter Calendars"));
        auto entries = [&] {
            QStringList result;
            for (QAction* action : filter->filterMenu()->actions())
                if (!action->isSeparator())
                    result.append((action->isChecked() ? "[x] " : "[ ] ") + action->text());
            return result;
        };
        QCOMPARE(entries(), (QStringList{"[x] Home", "[x] R&&D", "[x] Work", "[ ] Show All"}));

        filter->filterMenu()->actions().at(0)->trigger(); // Home
        QCOMPARE(entries(), (QStringList{"[ ] Home", "[x] R&&D", "[x] Work", "[ ] Show All"}));
        p.preferences.sync();
        Preferences reread(p.preferences.filePath());
        const QStringList stored = reread.stringList("enabledCalendarIDs");
        QCOMPARE(QSet<QString>(stored.begin(), stored.end()), (QSet<QString>{"amp", "work"}));

        p.service->setAllCalendarsEnabled(false);
        QCOMPARE(entries(), (QStringList{"[ ] Home", "[ ] R&&D", "[ ] Work", "[ ] Show All"}));
        filter->filterMenu()->actions().last()->trigger(); // Show All
        QCOMPARE(entries(), (QStringList{"[x] Home", "[x] R&&D", "[x] Work", "[ ] Show All"}));
        QCOMPARE(reread.value("enabledCalendarIDs").toStringList(), QStringList());
    }

    // A row ticks its reminder off through the store; its menu deletes it; rows are kept.
    void reminderRows() {
        Pane p;
        p.store->storedReminders["q"] = {
            reminder("Call Ana", QTime(9, 0), QStringLiteral("About the invoice\nacme #7")),
            reminder("Ship it", QTime(17, 0))};
        p.show();
        CalendarRemindersSection* section = p.content()->remindersSection();
        QTRY_COMPARE(section->rows().size(), 2);
        CalendarReminderRow* call = section->row("q/Call Ana");
        QVERIFY(call);
        QCOMPARE(call->completionButton()->accessibleName(), QStringLiteral("Mark as Completed"));
        // Reminders but no timed events: the sections stay at the top, no "No Events Today".
        QVERIFY(!p.content()->noEvents()->isVisibleTo(p.pane.get()));
        QVERIFY(!p.content()->timeline());
        QCOMPARE(call->titleLabel()->text(), QStringLiteral("Call Ana"));
        QVERIFY(call->dueLabel()->text().startsWith(QStringLiteral("Overdue \u00b7 Mar 10, 2026")));
        QCOMPARE(call->dueLabel()->palette().color(QPalette::WindowText), palette::color(ColorName::red));
        QCOMPARE(call->notesLabel()->text(), QStringLiteral("About the invoice"));
        QVERIFY(!section->row("q/Ship it")->notesLabel()->isVisibleTo(section));

        QTest::mouseClick(call->completionButton(), Qt::LeftButton);
        QTRY_COMPARE(p.store->completions.size(), 1);
        QCOMPARE(p.store->completions.first(), qMakePair(QStringLiteral("q/Call Ana"), true));
        QCOMPARE(section->row("q/Call Ana"), call); // the same row, now completed
        QCOMPARE(call->completionButton()->accessibleName(), QStringLiteral("Mark as Not Completed"));
        QVERIFY(call->titleLabel()->font().strikeOut());
        QVERIFY(!call->dueLabel()->text().startsWith(QStringLiteral("Overdue")));

        CalendarReminderRow* ship = section->row("q/Ship it");
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), ship->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(ship, &menuEvent);
        QMenu* menu = ship->findChild<QMenu*>();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Delete Reminder"));
        menu->actions().first()->trigger();
        QTRY_COMPARE(p.store->removed, QStringList{"q/Ship it"});
        QTRY_COMPARE(section->rows().size(), 1);
        QCOMPARE(section->rows().first(), call);
    }
};

QUORVEL_TEST_MAIN(CalendarPaneTest)

} // namespace calendar_pane_test

#include "test_calendar_pane.moc"
