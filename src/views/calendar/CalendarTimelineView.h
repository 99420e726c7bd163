#pragma once

#include "calendar/CalendarRecords.h"
#include "views/calendar/CalendarViewLogic.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QScrollArea>

#include <functional>

class QTimer;

namespace quorvel {

class CalendarEventBlock;

// Today's timed events on a day from midnight to midnight: an hour label and line per row,
// each event a block placed by its start and end, and a red line at the current time. Each time
// it is shown it scrolls to the hour before the current one; while shown its clock moves once
// a minute, dimming the events that have ended.
class CalendarTimelineView : public QScrollArea {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit CalendarTimelineView(QWidget* parent = nullptr, Clock clock = {});

    // Blocks are kept by event id: an unchanged event keeps its block.
    void setEvents(const QList<CalendarEvent>& events);
    const QList<CalendarEvent>& events() const { return m_events; }

    const TimelineGeometry& geometry() const { return m_geometry; }
    QDateTime currentTime() const { return m_currentTime; }
    // The block of an event shown, by its id; none when not shown.
    CalendarEventBlock* block(const QString& eventId) const { return m_blocks.value(eventId); }
    // Where the current-time line is, in the timeline's own coordinates.
    int markerTop() const;

    static constexpr int kScrollDelayMs = 100;
    static constexpr int kClockIntervalMs = 60'000;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void tick();
    void scrollToCurrentHour();
    void layoutBlocks();

    class Canvas;
    class Marker;
    Clock m_clock;
    TimelineGeometry m_geometry;
    QDateTime m_currentTime;
    QList<CalendarEvent> m_events;
    QHash<QString, CalendarEventBlock*> m_blocks;
    Canvas* m_canvas;
    Marker* m_marker;
    QTimer* m_ticker;
};

} // namespace quorvel
