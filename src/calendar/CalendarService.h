#pragma once

#include "calendar/CalendarBackend.h"
#include "calendar/CalendarRecords.h"
#include "model/SettingsKeys.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QTimer;

namespace quorvel {

class Preferences;

// The app's one reader of the user's calendars and of the app's task list: the calendars, the
// set the user shows, today's events and today's reminders, kept current when the store changes,
// when the app becomes active and every five minutes. Owns its backend. Main thread only; the
// store is only ever asked asynchronously, and of several fetches in flight only the newest is
// applied. Each property notifies only when its value changes.
class CalendarService : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    static constexpr int kRefreshIntervalMs = 300'000;
    // Store changes come in bursts (one per changed object and calendar): they are handled once
    // this long after the first.
    static constexpr int kStoreChangeDelayMs = 100;
    static constexpr auto kReminderListTitle = "Quorvel";

    // Takes `backend` over; starts reading at once.
    CalendarService(CalendarBackend* backend, Preferences* preferences, QObject* parent = nullptr,
                    Clock clock = {});
    ~CalendarService() override;

    CalendarBackend* backend() const { return m_backend; }

    bool isAuthorized() const { return m_isAuthorized; }
    bool isDenied() const { return m_isDenied; }
    bool isRemindersAuthorized() const { return m_isRemindersAuthorized; }
    // Today's events of the shown calendars, in the store's order.
    const QList<CalendarEvent>& todayEvents() const { return m_todayEvents; }
    QList<CalendarEvent> allDayEvents() const;
    QList<CalendarEvent> timedEvents() const;
    const QList<Reminder>& todayReminders() const { return m_todayReminders; }
    // Every event calendar, by title.
    const QList<CalendarInfo>& availableCalendars() const { return m_availableCalendars; }
    const QSet<QString>& enabledCalendarIDs() const { return m_enabledCalendarIDs; }
    const std::optional<QDateTime>& lastFetchDate() const { return m_lastFetchDate; }

    // Connects to the store again unless connected (there is no prompt on Linux) and loads the
    // calendars and today's events when it answers.
    QCoro::Task<void> requestAccess();
    void updateAuthorizationStatus();
    // Starts reading today's events; they are applied when the store answers.
    void fetchTodayEvents();
    void toggleCalendar(const QString& calendarId);
    void setAllCalendarsEnabled(bool enabled);
    void refresh();
    // Opens the desktop's accounts settings, where calendars are added; false when there is no
    // such program (the caller then explains where calendars come from).
    bool openPrivacySettings();

    void refreshReminders();
    void fetchReminders();
    void toggleReminderCompleted(const Reminder& reminder);
    void deleteReminder(const Reminder& reminder);

    // The program "Open System Settings" starts, with its arguments.
    static constexpr auto kSettingsProgram = "gnome-control-center";
    static constexpr auto kSettingsPanel = "online-accounts";

signals:
    void isAuthorizedChanged();
    void isDeniedChanged();
    void isRemindersAuthorizedChanged();
    void todayEventsChanged();
    void todayRemindersChanged();
    void availableCalendarsChanged();
    void enabledCalendarIDsChanged();
    void lastFetchDateChanged();

private:
    void handleStoreChange();
    void loadCalendars();
    void storeEnabledCalendars();
    QCoro::Task<void> runEventFetch();
    QCoro::Task<void> runReminderFetch();
    QCoro::Task<void> saveCompletion(Reminder reminder, Reminder changed);
    QCoro::Task<void> removeReminder(Reminder reminder);
    bool syncEnabled() const;
    QDateTime now() const;

    void setIsAuthorized(bool value);
    void setIsDenied(bool value);
    void setIsRemindersAuthorized(bool value);
    void setTodayEvents(const QList<CalendarEvent>& events);
    void setTodayReminders(const QList<Reminder>& reminders);
    void setAvailableCalendars(const QList<CalendarInfo>& calendars);
    void setEnabledCalendarIDs(const QSet<QString>& ids);
    void setLastFetchDate(const std::optional<QDateTime>& date);

    QPointer<CalendarBackend> m_backend;
    QPointer<Preferences> m_preferences;
    Clock m_clock;
    QTimer* m_refreshTimer = nullptr;
    QTimer* m_storeChangeTimer = nullptr;
    quint64 m_eventGeneration = 0;
    quint64 m_reminderGeneration = 0;

    bool m_isAuthorized = false;
    bool m_isDenied = false;
    bool m_isRemindersAuthorized = false;
    QList<CalendarEvent> m_todayEvents;
    QList<Reminder> m_todayReminders;
    QList<CalendarInfo> m_availableCalendars;
    QSet<QString> m_enabledCalendarIDs;
    std::optional<QDateTime> m_lastFetchDate;
};

// Console lines of the calendar service: "📅 [CalendarService] " and the text.
void printCalendarLine(const QString& text);

} // namespace quorvel
