#include "calendar/CalendarOrder.h"

#include <QCollator>

#include <algorithm>

namespace quorvel {

QList<CalendarInfo> sortedByTitle(QList<CalendarInfo> calendars) {
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(calendars.begin(), calendars.end(), [&](const CalendarInfo& a, const CalendarInfo& b) {
        return collator.compare(a.title, b.title) < 0;
    });
    return calendars;
}

QList<CalendarEvent> allDayEvents(const QList<CalendarEvent>& events) {
    QList<CalendarEvent> result;
    std::copy_if(events.begin(), events.end(), std::back_inserter(result),
                 [](const CalendarEvent& event) { return event.isAllDay; });
    return result;
}

QList<CalendarEvent> timedEvents(const QList<CalendarEvent>& events) {
    QList<CalendarEvent> result;
    std::copy_if(events.begin(), events.end(), std::back_inserter(result),
                 [](const CalendarEvent& event) { return !event.isAllDay; });
    std::stable_sort(result.begin(), result.end(),
                     [](const CalendarEvent& a, const CalendarEvent& b) { return a.start < b.start; });
    return result;
}

} // namespace quorvel
