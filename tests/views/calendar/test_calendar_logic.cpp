// What the calendar pane shows, as plain code: countdown, next event, timeline geometry, hour
// labels, reminder due texts and the pane's choice. US English, New York time, a fixed clock.
#include "support/TestMain.h"
#include "system/Preferences.h"
#include "views/calendar/CalendarViewLogic.h"
#include "views/common/LocaleDates.h"
#include "views/common/Palette.h"

#include <QtTest>

#include <ctime>

namespace calendar_logic_test {

using namespace quorvel;

const QDate kDay(2026, 3, 10);

QDateTime at(int hour, int minute, int second = 0, int dayOffset = 0) {
    return QDateTime(kDay.addDays(dayOffset), QTime(hour, minute, second));
}

CalendarEvent occurrence(const QString& title, const QDateTime& start, const QDateTime& end) {
    CalendarEvent e;
    e.id = title;
    e.title = title;
    e.start = start;
    e.end = end;
    return e;
}

class CalendarLogicTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        qputenv("TZ", "America/New_York");
        tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void countdown_data() {
        QTest::addColumn<int>("secondsUntilStart");
        QTest::addColumn<QString>("text");
        QTest::newRow("30 seconds") << 30 << "now";
        QTest::newRow("already started") << -600 << "now";
        QTest::newRow("1:59") << 119 << "in 1 min";
        QTest::newRow("59:59") << 3599 << "in 59 min";
        QTest::newRow("60 minutes") << 3600 << "in 1h";
        QTest::newRow("61 minutes") << 3660 << "in 1h 1m";
        QTest::newRow("150 minutes") << 9000 << "in 2h 30m";
    }
    void countdown() {
        QFETCH(int, secondsUntilStart);
        QFETCH(QString, text);
        const QDateTime now = at(10, 15);
        QCOMPARE(nextEventCountdownText(now.addSecs(secondsUntilStart), now), text);
    }

    // The next event is the first by start that has not ended: one in progress counts.
    void theNextEvent() {
        const QList<CalendarEvent> timed{occurrence("A", at(9, 0), at(12, 0)),
                                         occurrence("B", at(10, 0), at(10, 30)),
                                         occurrence("C", at(13, 0), at(14, 0))};
        QCOMPARE(nextEvent(timed, at(10, 15))->title, QStringLiteral("A"));
        QCOMPARE(nextEvent(timed, at(12, 0))->title, QStringLiteral("C"));
        QCOMPARE(nextEvent(timed, at(14, 0)), std::nullopt);
        QCOMPARE(nextEvent({}, at(8, 0)), std::nullopt);
    }

    // Dates and times as each locale writes them: its own order, words and punctuation, and its
    // own clock (12 hours with AM/PM in US English, 24 in German and British English).
    void textsFollowTheLocale_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("overdue");
        QTest::addColumn<QString>("hour");
        const QString nnbsp(QChar(0x202F));
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "Tuesday, March 10"
                               << "9:00" + nnbsp + "AM \u2013 10:30" + nnbsp + "AM"
                               << "Overdue \u00b7 Mar 10, 2026, 9:00" + nnbsp + "AM"
                               << "9 AM";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "Dienstag, 10. M\u00e4rz"
                               << "09:00 \u2013 10:30"
                               << "Overdue \u00b7 10. M\u00e4rz 2026, 09:00"
                               << "09";
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "Tuesday, 10 March"
                               << "09:00 \u2013 10:30"
                               << "Overdue \u00b7 10 Mar 2026, 09:00"
                               << "09";
    }
    void textsFollowTheLocale() {
        QFETCH(QLocale, locale);
        QFETCH(QString, header);
        QFETCH(QString, range);
        QFETCH(QString, overdue);
        QFETCH(QString, hour);
        QCOMPARE(dateHeaderText(kDay, locale), header);
        QCOMPARE(timeRangeText(at(9, 0), at(10, 30), locale), range);
        Reminder reminder;
        reminder.dueDate = at(9, 0);
        QCOMPARE(reminderDueText(reminder, at(10, 0), locale), std::optional(overdue));
        QCOMPARE(hourLabel(9, locale), hour);
        // The default locale is the one used when none is given.
        QLocale::setDefault(locale);
        QCOMPARE(dateHeaderText(kDay), header);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // ICU's patterns in Qt's syntax: fields mapped, literal words quoted, apostrophes kept.
    void icuPatternsInQtSyntax_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("format");
        QTest::newRow("US date") << "EEEE, MMMM d"
                                 << "dddd, MMMM d";
        QTest::newRow("German date") << "EEEE, d. MMMM"
                                     << "dddd, d. MMMM";
        QTest::newRow("12-hour") << "h:mm a"
                                 << "h:mm AP";
        QTest::newRow("word in quotes") << "HH 'Uhr'"
                                        << "HH' Uhr'";
        QTest::newRow("apostrophe") << "d 'de' MMMM 'o''clock'"
                                    << "d' de 'MMMM' o''clock'";
        QTest::newRow("years and weekdays") << "ccc, yy-MM-dd"
                                            << "ddd, yy-MM-dd";
        QTest::newRow("hour cycles") << "K:mm a, k:mm"
                                     << "h:mm AP, H:mm";
    }
    void icuPatternsInQtSyntax() {
        QFETCH(QString, pattern);
        QFETCH(QString, format);
        QCOMPARE(qtFormatFromIcuPattern(pattern), format);
    }

    void placement_data() {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("drawn");
        QTest::newRow("9:30 to 10:15") << at(9, 30) << at(10, 15) << 608.0 << 48.0 << 48.0;
        QTest::newRow("ten minutes") << at(9, 0) << at(9, 10) << 576.0 << 64.0 / 6 << 24.0;
        QTest::newRow("exactly 24 points (22.5 min)")
            << at(9, 0) << at(9, 22, 30) << 576.0 << 64.0 * 22 / 60 << 24.0;
        QTest::newRow("seconds ignored") << at(9, 0, 59) << at(9, 30, 59) << 576.0 << 32.0 << 32.0;
        // Held to today: an event crossing midnight ends at the bottom, one from yesterday starts at the top.
        QTest::newRow("23:00 to midnight") << at(23, 0) << at(0, 0, 0, 1) << 1472.0 << 64.0 << 64.0;
        QTest::newRow("10:00 to 15:00 tomorrow") << at(10, 0) << at(15, 0, 0, 1) << 640.0 << 896.0 << 896.0;
        QTest::newRow("22:00 yesterday to 1:00") << at(22, 0, 0, -1) << at(1, 0) << 0.0 << 64.0 << 64.0;
    }
    void placement() {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(double, y);
        QFETCH(double, height);
        QFETCH(double, drawn);
        const TimelinePlacement placed = placeEvent(occurrence("E", start, end), kDay, TimelineGeometry{});
        QCOMPARE(placed.yOffset, y);
        QVERIFY2(qAbs(placed.height - height) < 1e-9, qPrintable(QString::number(placed.height)));
        QVERIFY2(qAbs(placed.drawnHeight - drawn) < 1e-9, qPrintable(QString::number(placed.drawnHeight)));
    }

    void markerAndScroll_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<double>("marker");
        QTest::addColumn<int>("hour");
        QTest::newRow("0:00") << QTime(0, 0) << 0.0 << 0;
        QTest::newRow("0:20") << QTime(0, 20) << 64.0 / 3 << 0;
        QTest::newRow("12:30") << QTime(12, 30) << 800.0 << 11;
        QTest::newRow("14:30") << QTime(14, 30) << 928.0 << 13;
        QTest::newRow("23:59") << QTime(23, 59) << 23 * 64 + 64.0 * 59 / 60 << 22;
    }
    void markerAndScroll() {
        QFETCH(QTime, time);
        QFETCH(double, marker);
        QFETCH(int, hour);
        const QDateTime now(kDay, time);
        QVERIFY(qAbs(markerY(now, TimelineGeometry{}) - marker) < 1e-9);
        QCOMPARE(scrollHour(now), hour);
    }

    void hourLabels() {
        QCOMPARE(hourLabel(0), QStringLiteral("12 AM"));
        QCOMPARE(hourLabel(13), QStringLiteral("1 PM"));
        QCOMPARE(hourLabel(24), hourLabel(0));
    }

    // Ended before now is past; ending now is not.
    void pastEvents() {
        const CalendarEvent e = occurrence("E", at(9, 0), at(10, 0));
        QVERIFY(!isPast(e, at(10, 0)));
        QVERIFY(isPast(e, at(10, 1)));
    }

    void dueTexts_data() {
        QTest::addColumn<std::optional<QDateTime>>("due");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<bool>("overdue");
        const QString nine = QStringLiteral("9:00\u202fAM");
        QTest::newRow("due later today")
            << std::optional(at(9, 0)) << false << at(8, 0) << std::optional(nine) << false;
        QTest::newRow("passed and open")
            << std::optional(at(9, 0)) << false << at(10, 0)
            << std::optional(QStringLiteral("Overdue \u00b7 Mar 10, 2026, ") + nine) << true;
        QTest::newRow("passed and completed")
            << std::optional(at(9, 0)) << true << at(10, 0) << std::optional(nine) << false;
        QTest::newRow("no due date") << std::optional<QDateTime>() << false << at(10, 0)
                                     << std::optional<QString>() << false;
    }
    void dueTexts() {
        QFETCH(std::optional<QDateTime>, due);
        QFETCH(bool, completed);
        QFETCH(QDateTime, now);
        QFETCH(std::optional<QString>, text);
        QFETCH(bool, overdue);
        Reminder reminder;
        reminder.dueDate = due;
        reminder.isCompleted = completed;
        QCOMPARE(reminderDueText(reminder, now), text);
        QCOMPARE(isOverdue(reminder, now), overdue);
    }

    void notesLines_data() {
        QTest::addColumn<std::optional<QString>>("notes");
        QTest::addColumn<std::optional<QString>>("line");
        QTest::newRow("note and subtitle")
            << std::optional<QString>("Check CI\nquorvel · main") << std::optional<QString>("Check CI");
        QTest::newRow("spaces") << std::optional<QString>("   ") << std::optional<QString>("   ");
        QTest::newRow("empty") << std::optional<QString>("") << std::optional<QString>();
        QTest::newRow("none") << std::optional<QString>() << std::optional<QString>();
    }
    void notesLines() {
        QFETCH(std::optional<QString>, notes);
        QFETCH(std::optional<QString>, line);
        Reminder reminder;
        reminder.notes = notes;
        QCOMPARE(reminderNotesLine(reminder), line);
    }

    void tint() {
        QTemporaryDir folder;
        Preferences preferences(folder.filePath("Quorvel.json"));
        QCOMPARE(reminderTint(&preferences), QColor(0xFF, 0x95, 0x00));
        preferences.setValue(kReminderColorKey, QStringLiteral(" #12ab9F "));
        QCOMPARE(reminderTint(&preferences), QColor(0x12, 0xAB, 0x9F));
        preferences.setValue(kReminderColorKey, QStringLiteral("teal"));
        QCOMPARE(reminderTint(&preferences), palette::color(ColorName::orange));
    }

    void paneChoice() {
        QCOMPARE(paneShowsContent(false, false), false);
        QCOMPARE(paneShowsContent(false, true), true);
        QCOMPARE(paneShowsContent(true, false), true);
    }
};

QUORVEL_TEST_MAIN(CalendarLogicTest)

} // namespace calendar_logic_test

#include "test_calendar_logic.moc"
