#pragma once

#include "model/SettingsKeys.h"
#include "views/settings/SettingsForm.h"

#include <QColor>
#include <QPointer>

#include <QCoro/QCoroTask>

class QCheckBox;
class QLabel;
class QToolButton;

namespace quorvel {

class CalendarService;
class MenuBarViewModel;

// The "Calendar" settings: whether the calendars can be read (with a way to ask again or to the
// desktop's calendar settings), which calendars the calendar pane shows, syncing reminders into
// the "Quorvel" task list, and the colour reminders are drawn in.
class CalendarSettingsPane : public SettingsForm {
    Q_OBJECT
public:
    static constexpr auto kDefaultReminderColor = "#FF9500";

    CalendarSettingsPane(MenuBarViewModel* coordinator, QWidget* parent = nullptr);

    QColor reminderColor() const { return m_reminderColor; }
    // Stores a colour picked for reminders.
    void setReminderColor(const QColor& color);

private:
    void updateAccess();
    void rebuildCalendars();
    void updateCalendarChecks();
    void updateReminders();
    void syncToggled(bool on);
    void chooseColor();
    void updateSwatch();
    static QCoro::Task<void> runRequestAccess(QPointer<CalendarService> service);
    static QCoro::Task<void> runSync(QPointer<CalendarSettingsPane> pane,
                                     QPointer<MenuBarViewModel> coordinator, bool on, int attempt);

    MenuBarViewModel* m_coordinator;
    CalendarService* m_service;
    SettingsSection* m_access = nullptr;
    SettingsSection* m_calendars = nullptr;
    SettingsSection* m_reminders = nullptr;
    SettingsSection* m_appearance = nullptr;
    QCheckBox* m_sync = nullptr;
    QWidget* m_syncHint = nullptr;
    QToolButton* m_swatch = nullptr;
    QColor m_reminderColor;
    QList<QPair<QCheckBox*, QString>> m_calendarChecks;
    int m_syncAttempt = 0;
};

} // namespace quorvel
