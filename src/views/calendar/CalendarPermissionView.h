#pragma once

#include <QWidget>

class QPushButton;

namespace quorvel {

class CalendarService;
class EmptyState;

// What the pane shows while the calendars cannot be read and there are no reminders: while the
// first connection runs, "See Your Schedule" with "Allow Calendar Access" (it connects again) and
// "Open System Settings"; once it failed, "Calendar Access Needed" with "Open System Settings".
// Without the desktop's accounts settings, that button explains where calendars come from.
class CalendarPermissionView : public QWidget {
    Q_OBJECT
public:
    explicit CalendarPermissionView(CalendarService* service, QWidget* parent = nullptr);

    EmptyState* face() const { return m_face; }

    static constexpr auto kRefusedDescription =
        "Quorvel reads your calendars through Evolution Data Server, which is not running on this computer.";

private:
    void refresh();
    void openSettings();

    CalendarService* m_service;
    EmptyState* m_face = nullptr;
    bool m_denied = false;
};

// "Open System Settings" for calendars: the desktop's accounts settings, or, where there are
// none, an alert over `parent` saying where calendars come from.
void openCalendarSettings(CalendarService* service, QWidget* parent);

} // namespace quorvel
