#include "calendar/RemindersService.h"

#include "calendar/CalendarService.h"

namespace quorvel {

RemindersService::RemindersService(CalendarBackend* backend, QObject* parent)
    : QObject(parent)
    , m_backend(backend) {
    m_isAuthorized = m_backend && m_backend->access() == CalendarAccess::fullAccess;
    if (m_backend)
        connect(m_backend, &CalendarBackend::accessChanged, this,
                [this] { setIsAuthorized(m_backend->access() == CalendarAccess::fullAccess); });
}

void RemindersService::setIsAuthorized(bool value) {
    if (m_isAuthorized == value)
        return;
    m_isAuthorized = value;
    emit isAuthorizedChanged();
}

QCoro::Task<void> RemindersService::requestAccess() {
    QPointer<RemindersService> self(this);
    QPointer<CalendarBackend> backend = m_backend;
    if (!backend)
        co_return;
    const CalendarBackend::AccessAnswer answer = co_await backend->requestAccess();
    if (self)
        setIsAuthorized(answer.granted && !answer.error);
}

QCoro::Task<RemindersService::ListResult> RemindersService::remindersList() {
    QPointer<RemindersService> self(this);
    QPointer<CalendarBackend> backend = m_backend;
    if (!backend)
        co_return ListResult{{}, CalendarError{QStringLiteral("The calendar store is gone.")}};
    // The list made here stays the list until the store has listed it and then dropped it (the
    // user deleted it): the store lists a new list only a moment after making it, and two
    // reminders in a row must not make two lists.
    const QList<CalendarInfo> lists = backend->taskLists();
    for (const CalendarInfo& list : lists)
        if (m_createdListId && list.id == *m_createdListId)
            m_createdListSeen = true;
    for (const CalendarInfo& list : lists)
        if (list.title == QLatin1String(CalendarService::kReminderListTitle)) {
            const QString id = list.id;
            co_return ListResult{id, std::nullopt};
        }
    if (m_createdListId && !m_createdListSeen) {
        const QString id = *m_createdListId;
        co_return ListResult{id, std::nullopt};
    }
    const QString title = QString::fromLatin1(CalendarService::kReminderListTitle);
    const CalendarBackend::CreatedList created = co_await backend->createTaskList(title);
    if (!self || !backend)
        co_return ListResult{{}, CalendarError{QStringLiteral("The calendar store is gone.")}};
    if (!created.error) {
        m_createdListId = created.id;
        m_createdListSeen = false;
        const QString id = created.id;
        co_return ListResult{id, std::nullopt};
    }
    if (const auto fallback = backend->defaultTaskListId()) {
        const QString id = *fallback;
        co_return ListResult{id, std::nullopt};
    }
    const CalendarError error = *created.error;
    co_return ListResult{{}, error};
}

NewReminder RemindersService::newReminder(const ReminderTarget& target, const QDateTime& moment,
                                          const std::optional<QString>& note) {
    NewReminder reminder;
    reminder.title = target.title();
    reminder.notes = target.subtitle();
    if (note && !note->isEmpty())
        reminder.notes = *note + QLatin1Char('\n') + reminder.notes;
    const QDateTime local = moment.toLocalTime();
    reminder.due = QDateTime(local.date(), QTime(local.time().hour(), local.time().minute()));
    reminder.alarm = moment;
    return reminder;
}

QCoro::Task<std::optional<CalendarError>>
RemindersService::addReminder(ReminderTarget target, QDateTime moment, std::optional<QString> note) {
    QPointer<RemindersService> self(this);
    if (!m_isAuthorized || !m_backend)
        co_return std::nullopt;
    // One write at a time: a second reminder must find the list the first one made.
    while (m_writing) {
        auto turn = m_writers.wait();
        co_await turn;
        if (!self)
            co_return CalendarError{QStringLiteral("The reminder writer is gone.")};
    }
    m_writing = true;
    const NewReminder reminder = newReminder(target, moment, note);
    const ListResult list = co_await remindersList();
    std::optional<CalendarError> error = list.error;
    if (self && !error && m_backend) {
        QPointer<CalendarBackend> backend = m_backend;
        const QString listId = list.id;
        error = co_await backend->addReminder(listId, reminder);
    }
    if (!self)
        co_return error;
    m_writing = false;
    m_writers.resumeAll();
    co_return error;
}

} // namespace quorvel
