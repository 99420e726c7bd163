#pragma once

#include "calendar/CalendarBackend.h"
#include "calendar/CalendarRecords.h"
#include "calendar/WaitList.h"
#include "model/ReminderTarget.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorvel {

// Writes the app's reminders for sessions and issues as to-dos into the user's task list
// "Quorvel" (created beside the default task list when missing, once), so that the desktop's
// task apps show them too. Main thread only; writes go out one at a time.
class RemindersService : public QObject {
    Q_OBJECT
public:
    // `backend` is shared with the calendar service, which owns it.
    explicit RemindersService(CalendarBackend* backend, QObject* parent = nullptr);

    // Full access to the store. Follows the store's connection, so a writer made while the first
    // connection still runs becomes able to write when it comes up.
    bool isAuthorized() const { return m_isAuthorized; }
    QCoro::Task<void> requestAccess();

    struct ListResult {
        QString id;
        std::optional<CalendarError> error;
    };
    // The app's task list: the first one titled "Quorvel", else the one this writer created,
    // else a new one (when that fails, the default task list).
    QCoro::Task<ListResult> remindersList();
    // Writes one to-do for the target due at `moment`; nothing without access. The error when
    // the store refused it, for the caller to show.
    QCoro::Task<std::optional<CalendarError>> addReminder(ReminderTarget target, QDateTime moment,
                                                          std::optional<QString> note);

    // The to-do written for a target: its title, the note (when not empty) and the target's
    // subtitle on separate lines, due at the moment's minute, alarm at the moment itself.
    static NewReminder newReminder(const ReminderTarget& target, const QDateTime& moment,
                                   const std::optional<QString>& note);

signals:
    void isAuthorizedChanged();

private:
    void setIsAuthorized(bool value);

    QPointer<CalendarBackend> m_backend;
    bool m_isAuthorized = false;
    bool m_writing = false;
    WaitList m_writers{this};
    // The list this writer made; the store may list it only a moment later.
    std::optional<QString> m_createdListId;
    bool m_createdListSeen = false;
};

} // namespace quorvel
