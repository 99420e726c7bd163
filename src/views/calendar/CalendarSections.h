#pragma once

#include "calendar/CalendarRecords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace quorvel {

class CalendarEventBlock;
class CalendarReminderRow;
class CalendarService;
class Preferences;

// "ALL DAY": today's all-day events, one block each, never dimmed.
class CalendarAllDaySection : public QWidget {
    Q_OBJECT
public:
    explicit CalendarAllDaySection(QWidget* parent = nullptr);
    // Blocks are kept by event id.
    void setEvents(const QList<CalendarEvent>& events);
    CalendarEventBlock* block(const QString& eventId) const { return m_blocks.value(eventId); }

private:
    QVBoxLayout* m_rows;
    QList<CalendarEvent> m_events;
    QHash<QString, CalendarEventBlock*> m_blocks;
};

// "REMINDERS": today's reminders in the service's order, one row each; the rows tick off and
// delete through the service.
class CalendarRemindersSection : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    CalendarRemindersSection(CalendarService* service, Preferences* preferences, Clock clock,
                             QWidget* parent = nullptr);
    // Rows are kept by reminder id.
    void refresh();
    CalendarReminderRow* row(const QString& reminderId) const { return m_rows.value(reminderId); }
    QList<CalendarReminderRow*> rows() const;

private:
    CalendarService* m_service;
    Preferences* m_preferences;
    Clock m_clock;
    QVBoxLayout* m_layout;
    QHash<QString, CalendarReminderRow*> m_rows;
};

} // namespace quorvel
