#pragma once

#include "calendar/CalendarRecords.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorvel {

// The calendar store the calendar service and the reminder writer read and write: Evolution Data
// Server on the desktop (EdsCalendarBackend), a fake in tests. Main thread only. Every operation
// that talks to the store is asynchronous; the lists of calendars and task lists are the store's
// in-memory view and return at once.
class CalendarBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Events and reminders share one status.
    virtual CalendarAccess access() const = 0;
    // Connects again unless connected; one attempt at a time (a second call waits for the
    // running one). True when the store answers with full access; an error when the attempt
    // itself failed.
    struct AccessAnswer {
        bool granted = false;
        std::optional<CalendarError> error;
    };
    virtual QCoro::Task<AccessAnswer> requestAccess() = 0;

    // The enabled event calendars, in the store's order.
    virtual QList<CalendarInfo> eventCalendars() const = 0;
    // The enabled task lists, in the store's order.
    virtual QList<CalendarInfo> taskLists() const = 0;

    // The occurrences in [start, end) of the given calendars, or of every calendar when none are
    // given (an empty list gives no events).
    virtual QCoro::Task<QList<CalendarEvent>> events(std::optional<QStringList> calendarIds, QDateTime start,
                                                     QDateTime end) = 0;
    // Every to-do of one task list, completed or not, in the store's order.
    virtual QCoro::Task<QList<Reminder>> reminders(QString listId) = 0;
    // Writes the completion of a to-do: completed now at `when`, or open again (no completion
    // time left behind).
    virtual QCoro::Task<std::optional<CalendarError>> setReminderCompleted(Reminder reminder, bool completed,
                                                                           QDateTime when) = 0;
    virtual QCoro::Task<std::optional<CalendarError>> removeReminder(Reminder reminder) = 0;

    // The default task list for new to-dos, when the store has one.
    virtual std::optional<QString> defaultTaskListId() const = 0;
    // Creates a task list with this title beside the default task list (same account); its id.
    struct CreatedList {
        QString id;
        std::optional<CalendarError> error;
    };
    virtual QCoro::Task<CreatedList> createTaskList(QString title) = 0;
    virtual QCoro::Task<std::optional<CalendarError>> addReminder(QString listId, NewReminder reminder) = 0;

signals:
    void accessChanged();
    // Something in the store changed: a calendar or task list came, went or changed, or an
    // event or to-do did. Bursts are not coalesced here.
    void storeChanged();
};

} // namespace quorvel
