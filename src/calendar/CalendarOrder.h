#pragma once

#include "calendar/CalendarRecords.h"

#include <QList>

namespace quorvel {

// Calendars by title as a file manager orders names (case-insensitive, "Work 2" before
// "Work 10"); equal titles keep their order.
QList<CalendarInfo> sortedByTitle(QList<CalendarInfo> calendars);

// The all-day events, in the given order.
QList<CalendarEvent> allDayEvents(const QList<CalendarEvent>& events);
// The other events, by start; equal starts keep their order.
QList<CalendarEvent> timedEvents(const QList<CalendarEvent>& events);

} // namespace quorvel
