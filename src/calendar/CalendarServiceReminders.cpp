// The reminders half of the calendar service: today's to-dos of the app's task list.
#include "calendar/CalendarService.h"
#include "calendar/TodayReminders.h"
#include "system/StartTask.h"

namespace quorvel {

void CalendarService::refreshReminders() {
    setIsRemindersAuthorized(m_backend->access() == CalendarAccess::fullAccess);
    if (m_isRemindersAuthorized && syncEnabled()) {
        fetchReminders();
    } else {
        ++m_reminderGeneration; // a fetch still in flight must not bring them back
        setTodayReminders({});
    }
}

void CalendarService::fetchReminders() {
    startTask(this, "fetch today's reminders", runReminderFetch());
}

QCoro::Task<void> CalendarService::runReminderFetch() {
    QPointer<CalendarService> self(this);
    const quint64 generation = ++m_reminderGeneration;
    std::optional<QString> listId;
    for (const CalendarInfo& list : m_backend->taskLists())
        if (list.title == QLatin1String(kReminderListTitle)) {
            listId = list.id;
            break;
        }
    if (!listId) {
        setTodayReminders({});
        co_return;
    }
    QPointer<CalendarBackend> backend = m_backend;
    const QString id = *listId;
    const QList<Reminder> reminders = co_await backend->reminders(id);
    if (!self || generation != m_reminderGeneration)
        co_return;
    setTodayReminders(quorvel::todayReminders(reminders, now()));
}

void CalendarService::toggleReminderCompleted(const Reminder& reminder) {
    Reminder changed = reminder;
    changed.isCompleted = !reminder.isCompleted;
    changed.completionDate = changed.isCompleted ? std::optional<QDateTime>(now()) : std::nullopt;
    // The row shows the new state at once; a failed save puts the old one back. A fetch that went
    // out before would show the old state: the save's own store change fetches again.
    ++m_reminderGeneration;
    QList<Reminder> shown = m_todayReminders;
    for (Reminder& entry : shown)
        if (entry.id == reminder.id)
            entry = changed;
    setTodayReminders(shown);
    startTask(this, "save a reminder's completion", saveCompletion(reminder, changed));
}

QCoro::Task<void> CalendarService::saveCompletion(Reminder reminder, Reminder changed) {
    QPointer<CalendarService> self(this);
    QPointer<CalendarBackend> backend = m_backend;
    const bool completed = changed.isCompleted;
    const QDateTime when = changed.completionDate.value_or(now());
    const std::optional<CalendarError> error =
        co_await backend->setReminderCompleted(reminder, completed, when);
    if (!self || !error)
        co_return;
    printCalendarLine(QStringLiteral("failed to toggle reminder: ") + error->message);
    QList<Reminder> shown = m_todayReminders;
    for (Reminder& entry : shown)
        if (entry.id == reminder.id && entry == changed)
            entry = reminder;
    setTodayReminders(shown);
}

void CalendarService::deleteReminder(const Reminder& reminder) {
    startTask(this, "delete a reminder", removeReminder(reminder));
}

QCoro::Task<void> CalendarService::removeReminder(Reminder reminder) {
    QPointer<CalendarService> self(this);
    QPointer<CalendarBackend> backend = m_backend;
    const std::optional<CalendarError> error = co_await backend->removeReminder(reminder);
    if (!self)
        co_return;
    if (error) {
        printCalendarLine(QStringLiteral("failed to delete reminder: ") + error->message);
        co_return;
    }
    ++m_reminderGeneration;
    QList<Reminder> shown = m_todayReminders;
    shown.removeIf([&](const Reminder& entry) { return entry.id == reminder.id; });
    setTodayReminders(shown);
}

} // namespace quorvel
