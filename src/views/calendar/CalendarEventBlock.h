#pragma once

#include "calendar/CalendarRecords.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

namespace quorvel {

// One event: a bar in its calendar's colour beside its title, its time range and, when it has
// one, its location, on a light wash of the same colour. Dimmed once the event has ended. Takes
// no clicks; screen readers read the texts.
class CalendarEventBlock : public QWidget {
    Q_OBJECT
public:
    explicit CalendarEventBlock(const CalendarEvent& event, QWidget* parent = nullptr);

    const CalendarEvent& event() const { return m_event; }
    void setEvent(const CalendarEvent& event);
    bool isPast() const { return m_isPast; }
    void setPast(bool past);

    // The height the texts need (the all-day section stacks blocks at it).
    int naturalHeight() const;

    // One text as drawn: what, where (in the block) and in which role.
    struct TextLine {
        enum class Role { title, timeRange, location };
        Role role;
        QString text;
        QRect rect;
    };
    // The texts at the block's present size. The time range is always among them: in a block too
    // short for the lines under each other it follows the title on one line.
    QList<TextLine> textLines() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateAccessibleText();
    QColor color() const;

    CalendarEvent m_event;
    bool m_isPast = false;
};

} // namespace quorvel
