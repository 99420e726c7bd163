// The coordinator's reminder paths: notification first, then the user's task list; and turning
// reminder sync on and off.
#include "app/MenuBarViewModel.h"

#include "calendar/CalendarService.h"
#include "calendar/RemindersService.h"
#include "sessions/NotificationService.h"
#include "system/DebugLine.h"
#include "system/Preferences.h"

namespace quorvel {

QCoro::Task<std::optional<QString>> MenuBarViewModel::saveReminder(ReminderTarget target, QDateTime date,
                                                                   std::optional<QString> note) {
    m_notificationService->scheduleReminderAt(target, date, note);
    const std::optional<QString> failure = co_await writeReminder(target, date, note);
    co_return failure;
}

QCoro::Task<std::optional<QString>> MenuBarViewModel::remindAfterSnooze(ReminderTarget target) {
    m_notificationService->scheduleReminder(target);
    const QDateTime due =
        QDateTime::currentDateTime().addSecs(snoozeSeconds(NotificationService::currentSnoozeDuration()));
    const std::optional<QString> noNote;
    const std::optional<QString> failure = co_await writeReminder(target, due, noNote);
    co_return failure;
}

QCoro::Task<std::optional<QString>> MenuBarViewModel::writeReminder(ReminderTarget target, QDateTime date,
                                                                    std::optional<QString> note) {
    if (!m_preferences->boolean(QString::fromLatin1(kSyncRemindersKey), false))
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

QCoro::Task<bool> MenuBarViewModel::setReminderSync(bool on) {
    QPointer<MenuBarViewModel> self(this);
    const quint64 attempt = ++m_reminderSyncAttempt;
    const QString key = QString::fromLatin1(kSyncRemindersKey);
    if (!on) {
        m_preferences->setValue(key, false);
        m_calendarService->refreshReminders();
        co_return false;
    }
    if (!m_remindersService)
        setRemindersService(new RemindersService(m_calendarService->backend(), this));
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
    m_calendarService->refreshReminders();
    co_return synced;
}

} // namespace quorvel
