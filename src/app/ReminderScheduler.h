#pragma once

#include "calendar/RemindersService.h"
#include "model/ReminderTarget.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorvel {

class CalendarService;
class NotificationService;
class Preferences;

// Every reminder path: a notification first, then, with reminder sync on, a to-do in the user's
// "Quorvel" task list. Also turns reminder sync on and off and holds the task-list writer.
class ReminderScheduler : public QObject {
    Q_OBJECT
public:
    // Makes the writer at once when sync is stored on, so reminders are written from the start.
    ReminderScheduler(NotificationService* notifications, CalendarService* calendar, Preferences* preferences,
                      QObject* parent = nullptr);

    // The writer of reminders into the user's task list: made when reminder sync is turned on,
    // and at start when it is stored on.
    RemindersService* remindersService() const { return m_remindersService; }
    void setRemindersService(RemindersService* service);

    // A reminder set in the reminder sheet: a notification at `date`, then the task-list step.
    // The message to show when the task list refused it (it is logged too); none otherwise.
    QCoro::Task<std::optional<QString>> saveReminder(ReminderTarget target, QDateTime date,
                                                     std::optional<QString> note);
    // "Remind me later": a notification after the snooze duration, then the task-list step.
    QCoro::Task<std::optional<QString>> remindAfterSnooze(ReminderTarget target);
    // The task-list step of every reminder path, after its notification: with reminder sync on
    // and a writer present, a to-do in the "Quorvel" task list. The message to show when the task
    // list refused it; none otherwise, also when nothing was to be written.
    QCoro::Task<std::optional<QString>> writeReminder(ReminderTarget target, QDateTime date,
                                                      std::optional<QString> note);
    // Turns reminder sync on or off for the settings: on makes the writer when needed and
    // connects to the store; the setting is stored on only when the store answers, and a later
    // turn-off (or turn-on) decides over an attempt still running. Whether sync is on after it.
    QCoro::Task<bool> setReminderSync(bool on);

signals:
    void remindersServiceChanged();

private:
    NotificationService* m_notifications;
    CalendarService* m_calendar;
    Preferences* m_preferences;
    QPointer<RemindersService> m_remindersService;
    quint64 m_reminderSyncAttempt = 0;
};

} // namespace quorvel
