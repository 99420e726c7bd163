#include "calendar/TodayReminders.h"

#include <algorithm>

namespace quorvel {

QList<Reminder> todayReminders(const QList<Reminder>& reminders, const QDateTime& now) {
    const QDate today = now.toLocalTime().date();
    const QDateTime startOfToday = today.startOfDay();
    auto isToday = [&](const QDateTime& moment) { return moment.toLocalTime().date() == today; };

    QList<Reminder> kept;
    for (const Reminder& reminder : reminders) {
        if (!reminder.dueDate)
            continue;
        const bool dueToday = isToday(*reminder.dueDate);
        const bool overdue = *reminder.dueDate < startOfToday && !reminder.isCompleted;
        const bool completedToday =
            reminder.isCompleted && reminder.completionDate && isToday(*reminder.completionDate);
        if (dueToday || overdue || completedToday)
            kept.append(reminder);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Reminder& a, const Reminder& b) {
        if (a.isCompleted != b.isCompleted)
            return !a.isCompleted;
        return *a.dueDate < *b.dueDate;
    });
    return kept;
}

} // namespace quorvel
