#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace quorvel {

class CalendarContentView;
class CalendarPermissionView;
class CalendarService;
class Preferences;

// The calendar side pane: the day (date, next event, reminders, all-day events, timeline) while
// the calendars can be read or there are reminders to show, else the access prompt. Its host
// gives it its width (280 beside the plan); it writes no settings of its own.
class CalendarPaneView : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    static constexpr int kWidth = 280;

    // `preferences` gives the reminder colour; `clock` the current moment (tests set their own).
    CalendarPaneView(CalendarService* service, Preferences* preferences, QWidget* parent = nullptr,
                     Clock clock = {});

    bool showsContent() const;
    CalendarContentView* content() const { return m_content; }
    CalendarPermissionView* permission() const { return m_permission; }
    QSize sizeHint() const override;

private:
    void choose();

    CalendarService* m_service;
    CalendarContentView* m_content;
    CalendarPermissionView* m_permission;
    QStackedLayout* m_stack;
};

} // namespace quorvel
