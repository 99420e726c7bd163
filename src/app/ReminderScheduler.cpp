#include "app/ReminderScheduler.h"

#include "calendar/CalendarService.h"
#include "model/SettingsKeys.h"
#include "sessions/NotificationService.h"
#include "system/DebugLine.h"
#include "system/Preferences.h"

namespace quorvel {

ReminderScheduler::ReminderScheduler(NotificationService* notifications, CalendarService* calendar,
                                     Preferences* preferences, QObject* parent)
    : QObject(parent)
    , m_notifications(notifications)
    , m_calendar(calendar)
    , m_preferences(preferences) {
    if (m_preferences->boolean(QLatin1String(kSyncRemindersKey), false))
        setRemindersService(new RemindersService(m_calendar->backend(), this));
}

void ReminderScheduler::setRemindersService(RemindersService* service) {
    if (m_remindersService == service)
        return;
    m_remindersService = service;
    emit remindersServiceChanged();
}

QCoro::Task<std::optional<QString>> ReminderScheduler::saveReminder(ReminderTarget target, QDateTime date,
                                                                    std::optional<QString> note) {
    m_notifications->scheduleReminderAt(target, date, note);
    const std::optional<QString> failure = co_await writeReminder(target, date, note);
    co_return failure;
}

QCoro::Task<std::optional<QString>> ReminderScheduler::remindAfterSnooze(ReminderTarget target) {
    m_notifications->scheduleReminder(target);
    const QDateTime due =
        QDateTime::currentDateTime().addSecs(snoozeSeconds(NotificationService::currentSnoozeDuration()));
    const std::optional<QString> noNote;
    const std::optional<QString> failure = co_await writeReminder(target, due, noNote);
    co_return failure;
}

QCoro::Task<std::optional<QString>> ReminderScheduler::writeReminder(ReminderTarget target, QDateTime date,
                                                                     std::optional<QString> note) {
    if (!m_preferences->boolean(QLatin1String(kSyncRemindersKey), false))
        co_return std::nullopt;
    QPointer<RemindersService> writer = m_remindersService;
    if (!writer)
        co_return std::nullopt;
    const std::optional<CalendarError> error = co_await writer->addReminder(target, date, note);
    if (!error)
        co_return std::nullopt;
    printDebugLine(QStringLiteral("[Reminders] not added to the task list: ") + error->message);
    const QString message =
        QStringLiteral("The reminder could not be added to the \u201cQuorvel\u201d task list: ") +
        error->message;
    co_return message;
}

QCoro::Task<bool> ReminderScheduler::setReminderSync(bool on) {
    QPointer<ReminderScheduler> self(this);
    const quint64 attempt = ++m_reminderSyncAttempt;
    const QString key = QLatin1String(kSyncRemindersKey);
    if (!on) {
        m_preferences->setValue(key, false);
        m_calendar->refreshReminders();
        co_return false;
    }
    if (!m_remindersService)
        setRemindersService(new RemindersService(m_calendar->backend(), this));
    QPointer<RemindersService> writer = m_remindersService;
    if (!writer->isAuthorized()) {
        co_await writer->requestAccess();
        if (!self || !writer)
            co_return false;
    }
    // Turned off (or on again) meanwhile: that later choice has stored its own value.
    if (attempt != m_reminderSyncAttempt)
        co_return false;
    const bool synced = writer->isAuthorized();
    m_preferences->setValue(key, synced);
    m_calendar->refreshReminders();
    co_return synced;
}

} // namespace quorvel
