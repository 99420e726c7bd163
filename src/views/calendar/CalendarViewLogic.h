#pragma once

#include "calendar/CalendarRecords.h"
#include "model/SettingsKeys.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace quorvel {

class Preferences;

// What the calendar pane shows, computed without widgets.

// The content (rather than the access prompt) while the calendars can be read or there are
// reminders to show.
bool paneShowsContent(bool isAuthorized, bool hasReminders);

// The first timed event that has not ended at `now` (one in progress counts).
std::optional<CalendarEvent> nextEvent(const QList<CalendarEvent>& timedEvents, const QDateTime& now);
// "now", "in 5 min", "in 2h", "in 2h 30m": whole minutes until `start`, cut towards zero.
QString nextEventCountdownText(const QDateTime& start, const QDateTime& now);
// "Tuesday, March 10" in US English.
QString dateHeaderText(const QDate& date, const QLocale& locale = QLocale());
// "9:00 AM" (the locale's short time, never with seconds).
QString shortTimeText(const QTime& time, const QLocale& locale = QLocale());
// "9:00 AM – 10:30 AM".
QString timeRangeText(const QDateTime& start, const QDateTime& end, const QLocale& locale = QLocale());

// The timeline: one row per hour from `firstHour`, `hourHeight` points each.
struct TimelineGeometry {
    int firstHour = 0;
    int lastHour = 24;
    double hourHeight = 64;
    // Blocks shorter than this are drawn this high.
    static constexpr double kMinimumBlockHeight = 24;
};
struct TimelinePlacement {
    double yOffset = 0;
    double height = 0;      // from the start to the end of the event
    double drawnHeight = 0; // what the block takes on screen
};
// An event's place on the timeline of `day`, by the hour and minute of its start and end. An
// event that began before the day starts at its top, one that ends after it at its bottom.
TimelinePlacement placeEvent(const CalendarEvent& event, const QDate& day, const TimelineGeometry& geometry);
// Where the current-time line is drawn.
double markerY(const QDateTime& now, const TimelineGeometry& geometry);
// The row scrolled to the top when the timeline is shown: the hour before the current one.
int scrollHour(const QDateTime& now);
// "9 AM" in US English; hour 24 reads as hour 0.
QString hourLabel(int hour, const QLocale& locale = QLocale());
// Ended before `now` (an event ending at that very moment has not).
bool isPast(const CalendarEvent& event, const QDateTime& now);

// A reminder row.
bool isOverdue(const Reminder& reminder, const QDateTime& now);
// The due time ("9:00 AM"), or "Overdue · " and its date and time; none without a due date.
std::optional<QString> reminderDueText(const Reminder& reminder, const QDateTime& now,
                                       const QLocale& locale = QLocale());
// The first line of the notes; none when there are none or they are empty.
std::optional<QString> reminderNotesLine(const Reminder& reminder);
// The user's reminder colour ("reminderColorHex", "#FF9500" by default); orange when it is not one.
QColor reminderTint(const Preferences* preferences);

inline constexpr auto kDefaultReminderColor = "#FF9500";

} // namespace quorvel
