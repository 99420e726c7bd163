#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>

namespace quorvel {

class CalendarAllDaySection;
class CalendarDateHeader;
class CalendarRemindersSection;
class CalendarService;
class CalendarTimelineView;
class EmptyState;
class Preferences;

// The pane's day: the date header, then today's reminders and all-day events when there are
// any, then the timeline of the timed events, or "No Events Today" when there is nothing at all.
class CalendarContentView : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    CalendarContentView(CalendarService* service, Preferences* preferences, Clock clock,
                        QWidget* parent = nullptr);

    CalendarDateHeader* header() const { return m_header; }
    CalendarRemindersSection* remindersSection() const { return m_reminders; }
    CalendarAllDaySection* allDaySection() const { return m_allDay; }
    // The timeline while there are timed events; none otherwise (made anew when they return).
    CalendarTimelineView* timeline() const { return m_timeline; }
    EmptyState* noEvents() const { return m_noEvents; }

private:
    void refresh();

    CalendarService* m_service;
    Clock m_clock;
    CalendarDateHeader* m_header;
    CalendarRemindersSection* m_reminders;
    QWidget* m_remindersDivider;
    CalendarAllDaySection* m_allDay;
    QWidget* m_allDayDivider;
    CalendarTimelineView* m_timeline = nullptr;
    EmptyState* m_noEvents;
    QWidget* m_spacer;
};

} // namespace quorvel
