#include "views/calendar/CalendarViewLogic.h"

#include "model/ColorHex.h"
#include "system/Preferences.h"
#include "views/common/LocaleDates.h"
#include "views/common/Palette.h"

#include <cmath>

namespace quorvel {

bool paneShowsContent(bool isAuthorized, bool hasReminders) {
    return isAuthorized || hasReminders;
}

std::optional<CalendarEvent> nextEvent(const QList<CalendarEvent>& timedEvents, const QDateTime& now) {
    for (const CalendarEvent& event : timedEvents)
        if (event.end > now)
            return event;
    return std::nullopt;
}

QString nextEventCountdownText(const QDateTime& start, const QDateTime& now) {
    const qint64 minutes = now.secsTo(start) / 60; // integer division cuts towards zero
    if (minutes < 1)
        return QStringLiteral("now");
    if (minutes < 60)
        return QStringLiteral("in %1 min").arg(minutes);
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return QStringLiteral("in %1h").arg(hours);
    return QStringLiteral("in %1h %2m").arg(hours).arg(rest);
}

QString dateHeaderText(const QDate& date, const QLocale& locale) {
    return formatLocaleDate(date, QLatin1String(dateSkeleton::weekdayDayMonth), locale);
}

QString shortTimeText(const QTime& time, const QLocale& locale) {
    return formatLocaleTime(time, QLatin1String(dateSkeleton::hourMinute), locale);
}

QString timeRangeText(const QDateTime& start, const QDateTime& end, const QLocale& locale) {
    return shortTimeText(start.toLocalTime().time(), locale) + QStringLiteral(" \u2013 ") +
           shortTimeText(end.toLocalTime().time(), locale);
}

namespace {
// Minutes since the start of `day` by the wall clock, held to the day.
int minuteOfDay(const QDateTime& moment, const QDate& day) {
    const QDateTime local = moment.toLocalTime();
    if (local.date() < day)
        return 0;
    if (local.date() > day)
        return 24 * 60;
    return local.time().hour() * 60 + local.time().minute();
}
} // namespace

TimelinePlacement placeEvent(const CalendarEvent& event, const QDate& day, const TimelineGeometry& geometry) {
    const int start = minuteOfDay(event.start, day);
    const int end = minuteOfDay(event.end, day);
    TimelinePlacement placement;
    placement.yOffset = (start / 60.0 - geometry.firstHour) * geometry.hourHeight;
    placement.height = (end - start) / 60.0 * geometry.hourHeight;
    placement.drawnHeight = placement.height <= TimelineGeometry::kMinimumBlockHeight
                                ? TimelineGeometry::kMinimumBlockHeight
                                : placement.height;
    return placement;
}

double markerY(const QDateTime& now, const TimelineGeometry& geometry) {
    const QTime time = now.toLocalTime().time();
    return ((time.hour() - geometry.firstHour) + time.minute() / 60.0) * geometry.hourHeight;
}

int scrollHour(const QDateTime& now) {
    return std::max(now.toLocalTime().time().hour() - 1, 0);
}

QString hourLabel(int hour, const QLocale& locale) {
    const QTime time(hour % 24, 0);
    // The hour alone, on the clock the locale's times use.
    const bool twelveHours =
        localeDateFormat(QLatin1String(dateSkeleton::hourMinute), locale).contains(QLatin1String("AP"));
    return locale.toString(time, twelveHours ? QStringLiteral("h AP") : QStringLiteral("HH"));
}

bool isPast(const CalendarEvent& event, const QDateTime& now) {
    return event.end < now;
}

bool isOverdue(const Reminder& reminder, const QDateTime& now) {
    return reminder.dueDate && *reminder.dueDate < now && !reminder.isCompleted;
}

std::optional<QString> reminderDueText(const Reminder& reminder, const QDateTime& now,
                                       const QLocale& locale) {
    if (!reminder.dueDate)
        return std::nullopt;
    const QDateTime due = reminder.dueDate->toLocalTime();
    if (isOverdue(reminder, now))
        return QStringLiteral("Overdue \u00b7 ") +
               formatLocaleDate(due, QLatin1String(dateSkeleton::abbreviatedDateHourMinute), locale);
    return shortTimeText(due.time(), locale);
}

std::optional<QString> reminderNotesLine(const Reminder& reminder) {
    if (!reminder.notes || reminder.notes->isEmpty())
        return std::nullopt;
    return reminder.notes->section(QLatin1Char('\n'), 0, 0);
}

QColor reminderTint(const Preferences* preferences) {
    const QString stored = preferences ? preferences->string(QString::fromLatin1(kReminderColorKey),
                                                             QString::fromLatin1(kDefaultReminderColor))
                                       : QString::fromLatin1(kDefaultReminderColor);
    if (const auto color = colorFromHex(stored))
        return *color;
    return palette::color(ColorName::orange);
}

} // namespace quorvel
