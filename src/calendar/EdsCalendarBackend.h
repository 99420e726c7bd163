#pragma once

#include "calendar/CalendarBackend.h"

#include <memory>

namespace quorvel {

// The calendar store of the Linux desktop: Evolution Data Server through libecal. Calendars are
// its calendar sources, reminders the to-dos of task lists. It starts connecting at
// construction; nothing waits on the calling thread (libecal's asynchronous calls, answered in
// the main loop through Qt's GLib event dispatcher). Each client is connected once, when first
// read, and watched through a client view, so that changes made by other programs arrive as
// storeChanged. Pending calls are cancelled when the backend is destroyed.
class EdsCalendarBackend : public CalendarBackend {
    Q_OBJECT
public:
    explicit EdsCalendarBackend(QObject* parent = nullptr);
    ~EdsCalendarBackend() override;

    CalendarAccess access() const override;
    QCoro::Task<AccessAnswer> requestAccess() override;
    QList<CalendarInfo> eventCalendars() const override;
    QList<CalendarInfo> taskLists() const override;
    QCoro::Task<QList<CalendarEvent>> events(std::optional<QStringList> calendarIds, QDateTime start,
                                             QDateTime end) override;
    QCoro::Task<QList<Reminder>> reminders(QString listId) override;
    QCoro::Task<std::optional<CalendarError>> setReminderCompleted(Reminder reminder, bool completed,
                                                                   QDateTime when) override;
    QCoro::Task<std::optional<CalendarError>> removeReminder(Reminder reminder) override;
    std::optional<QString> defaultTaskListId() const override;
    QCoro::Task<CreatedList> createTaskList(QString title) override;
    QCoro::Task<std::optional<CalendarError>> addReminder(QString listId, NewReminder reminder) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quorvel
