#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

namespace quorvel {

// The five answers to "may the app read the user's calendars?". On Linux nothing prompts: access
// is not determined while the first connection to Evolution Data Server runs, full once it
// answers, restricted when it does not run. Denied and write-only are never produced there but
// keep their meaning for the flags derived from them.
enum class CalendarAccess { notDetermined = 0, restricted = 1, denied = 2, fullAccess = 3, writeOnly = 4 };

// An event calendar (or a task list) of the desktop's calendar store.
struct CalendarInfo {
    QString id; // the source's UID
    QString title;
    std::optional<QColor> color;
    QString accountTitle; // the title of the account (parent source) it belongs to

    bool operator==(const CalendarInfo&) const = default;
};

// One occurrence of an event: a recurring event gives one per day it occurs on.
struct CalendarEvent {
    QString id; // calendar id, "/", UID, "/", recurrence id (empty for a single event)
    QString calendarId;
    QString title; // empty when the event has none
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;
    QString location;
    std::optional<QColor> calendarColor;

    bool operator==(const CalendarEvent&) const = default;
};

// A to-do of the app's task list.
struct Reminder {
    QString id; // list id, "/", UID
    QString listId;
    QString uid;
    QString title; // empty when it has none
    std::optional<QString> notes;
    // Local time; a due day without a time of day is its midnight.
    std::optional<QDateTime> dueDate;
    bool isCompleted = false;
    std::optional<QDateTime> completionDate;

    bool operator==(const Reminder&) const = default;
};

// What the reminder writer hands the store for one new to-do.
struct NewReminder {
    QString title;
    QString notes;
    // Due at this local wall-clock minute, written without a time zone.
    QDateTime due;
    // One display alarm at this exact moment.
    QDateTime alarm;

    bool operator==(const NewReminder&) const = default;
};

// Why the calendar store refused or failed an operation, readable as it stands.
struct CalendarError {
    QString message;

    bool operator==(const CalendarError&) const = default;
};

} // namespace quorvel
