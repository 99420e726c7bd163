#pragma once

#include "calendar/CalendarBackend.h"
#include "calendar/WaitList.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <optional>

namespace quorvel::test {

// A calendar store in memory for the calendar service and the reminder writer. Every answer
// comes from the event loop, never at once. With `holdAnswers`, reads wait until the test
// releases them (in any order), each answering with what the store held when it was asked.
class FakeCalendarBackend : public CalendarBackend {
    Q_OBJECT
public:
    explicit FakeCalendarBackend(QObject* parent = nullptr);

    // ---- the store ----
    CalendarAccess status = CalendarAccess::fullAccess;
    QList<CalendarInfo> calendars;
    QList<CalendarInfo> lists;
    QList<CalendarEvent> storedEvents;
    QHash<QString, QList<Reminder>> storedReminders; // by list id
    std::optional<QString> defaultList;
    // What requestAccess answers (and the status it leaves behind).
    AccessAnswer accessAnswer{true, std::nullopt};
    CalendarAccess statusAfterRequest = CalendarAccess::fullAccess;
    // A list made by createTaskList appears in `lists` only when the test publishes it, as
    // Evolution Data Server lists a new source a moment after making it.
    bool listNewListsLater = false;

    // ---- failures for the next call of each kind ----
    std::optional<CalendarError> failNextCompletion;
    std::optional<CalendarError> failNextRemove;
    std::optional<CalendarError> failNextCreate;
    std::optional<CalendarError> failNextAdd;

    // ---- what was asked ----
    QList<std::optional<QStringList>> eventQueries;
    QStringList reminderQueries;
    QList<QPair<QString, bool>> completions; // reminder id, completed
    QStringList removed;
    QStringList createdLists;
    QList<QPair<QString, NewReminder>> added; // list id, reminder
    int accessRequests = 0;

    // ---- steering ----
    bool holdAnswers = false;
    int pendingAnswers() const { return m_pending.size(); }
    // Held reads that have answered since the store was made.
    int heldAnswersGiven() const { return m_heldAnswersGiven; }
    // Lets the held read asked `index`-th (0 = oldest still held) answer.
    void release(int index);
    void setStatus(CalendarAccess value);
    void announceChange() { emit storeChanged(); }
    void publishCreatedLists();

    CalendarAccess access() const override { return status; }
    QCoro::Task<AccessAnswer> requestAccess() override;
    QList<CalendarInfo> eventCalendars() const override { return calendars; }
    QList<CalendarInfo> taskLists() const override { return lists; }
    QCoro::Task<QList<CalendarEvent>> events(std::optional<QStringList> calendarIds, QDateTime start,
                                             QDateTime end) override;
    QCoro::Task<QList<Reminder>> reminders(QString listId) override;
    QCoro::Task<std::optional<CalendarError>> setReminderCompleted(Reminder reminder, bool completed,
                                                                   QDateTime when) override;
    QCoro::Task<std::optional<CalendarError>> removeReminder(Reminder reminder) override;
    std::optional<QString> defaultTaskListId() const override { return defaultList; }
    QCoro::Task<CreatedList> createTaskList(QString title) override;
    QCoro::Task<std::optional<CalendarError>> addReminder(QString listId, NewReminder reminder) override;

private:
    QCoro::Task<void> answerLater();
    WaitList m_releases{this};
    QList<int> m_pending;
    QSet<int> m_released;
    int m_nextTicket = 0;
    int m_heldAnswersGiven = 0;
    QList<CalendarInfo> m_unpublished;
};

} // namespace quorvel::test
