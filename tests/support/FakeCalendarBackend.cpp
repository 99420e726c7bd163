#include "support/FakeCalendarBackend.h"

#include <QCoro/QCoroTimer>

#include <chrono>

namespace quorvel::test {

FakeCalendarBackend::FakeCalendarBackend(QObject* parent)
    : CalendarBackend(parent) {}

void FakeCalendarBackend::release(int index) {
    m_released.insert(m_pending.takeAt(index));
    m_releases.resumeAll();
}

void FakeCalendarBackend::setStatus(CalendarAccess value) {
    status = value;
    emit accessChanged();
}

void FakeCalendarBackend::publishCreatedLists() {
    lists.append(m_unpublished);
    m_unpublished.clear();
    emit storeChanged();
}

QCoro::Task<void> FakeCalendarBackend::answerLater() {
    if (!holdAnswers) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return;
    }
    const int ticket = m_nextTicket++;
    m_pending.append(ticket);
    while (!m_released.contains(ticket)) {
        auto released = m_releases.wait();
        co_await released;
    }
    ++m_heldAnswersGiven;
}

QCoro::Task<CalendarBackend::AccessAnswer> FakeCalendarBackend::requestAccess() {
    ++accessRequests;
    co_await answerLater();
    status = statusAfterRequest;
    const AccessAnswer answer = accessAnswer;
    co_return answer;
}

QCoro::Task<QList<CalendarEvent>> FakeCalendarBackend::events(std::optional<QStringList> calendarIds,
                                                              QDateTime start, QDateTime end) {
    eventQueries.append(calendarIds);
    QList<CalendarEvent> found;
    for (const CalendarEvent& event : storedEvents)
        if ((!calendarIds || calendarIds->contains(event.calendarId)) && event.start < end &&
            event.end > start)
            found.append(event);
    co_await answerLater();
    co_return found;
}

QCoro::Task<QList<Reminder>> FakeCalendarBackend::reminders(QString listId) {
    reminderQueries.append(listId);
    const QList<Reminder> found = storedReminders.value(listId);
    co_await answerLater();
    co_return found;
}

QCoro::Task<std::optional<CalendarError>>
FakeCalendarBackend::setReminderCompleted(Reminder reminder, bool completed, QDateTime when) {
    completions.append({reminder.id, completed});
    const std::optional<CalendarError> failure = std::exchange(failNextCompletion, std::nullopt);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (failure)
        co_return failure;
    for (Reminder& stored : storedReminders[reminder.listId])
        if (stored.id == reminder.id) {
            stored.isCompleted = completed;
            stored.completionDate = completed ? std::optional<QDateTime>(when) : std::nullopt;
        }
    co_return std::nullopt;
}

QCoro::Task<std::optional<CalendarError>> FakeCalendarBackend::removeReminder(Reminder reminder) {
    removed.append(reminder.id);
    const std::optional<CalendarError> failure = std::exchange(failNextRemove, std::nullopt);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (failure)
        co_return failure;
    storedReminders[reminder.listId].removeIf(
        [&](const Reminder& stored) { return stored.id == reminder.id; });
    co_return std::nullopt;
}

QCoro::Task<CalendarBackend::CreatedList> FakeCalendarBackend::createTaskList(QString title) {
    const std::optional<CalendarError> failure = std::exchange(failNextCreate, std::nullopt);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (failure)
        co_return CreatedList{{}, failure};
    const QString id = QStringLiteral("created-%1").arg(createdLists.size() + 1);
    createdLists.append(id);
    const CalendarInfo list{id, title, std::nullopt, QStringLiteral("On This Computer")};
    if (listNewListsLater)
        m_unpublished.append(list);
    else
        lists.append(list);
    co_return CreatedList{id, std::nullopt};
}

QCoro::Task<std::optional<CalendarError>> FakeCalendarBackend::addReminder(QString listId,
                                                                           NewReminder reminder) {
    const std::optional<CalendarError> failure = std::exchange(failNextAdd, std::nullopt);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (failure)
        co_return failure;
    added.append({listId, reminder});
    Reminder stored;
    stored.listId = listId;
    stored.uid = QStringLiteral("added-%1").arg(added.size());
    stored.id = listId + QLatin1Char('/') + stored.uid;
    stored.title = reminder.title;
    stored.notes = reminder.notes;
    stored.dueDate = reminder.due;
    storedReminders[listId].append(stored);
    co_return std::nullopt;
}

} // namespace quorvel::test
