#pragma once

#include "calendar/CalendarRecords.h"

#include <QDateTime>
#include <QList>

namespace quorvel {

// The to-dos that matter on the local day of `now`, ordered for the pane. Kept: due that day;
// due before it and still open; completed that day. To-dos without a due date are left out.
// Open ones come first, then by due date; equal ones keep the store's order.
QList<Reminder> todayReminders(const QList<Reminder>& reminders, const QDateTime& now);

} // namespace quorvel
