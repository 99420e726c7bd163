#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

namespace quorvel {

class CalendarFilterMenu;
class ColorDot;
class CalendarService;

// Today's date, the countdown to the next event (or "All done for today") and, with two
// calendars or more, the calendar filter. While shown it is redrawn every minute.
class CalendarDateHeader : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    CalendarDateHeader(CalendarService* service, Clock clock, QWidget* parent = nullptr);

    QLabel* dateLabel() const { return m_date; }
    // The second line's text, empty when there is none.
    QString secondLine() const;
    CalendarFilterMenu* filterMenu() const { return m_filter; }

    static constexpr int kRedrawIntervalMs = 60'000;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    CalendarService* m_service;
    Clock m_clock;
    QLabel* m_date;
    ColorDot* m_dot;
    QLabel* m_next;
    CalendarFilterMenu* m_filter;
    QTimer* m_timer;
};

} // namespace quorvel
