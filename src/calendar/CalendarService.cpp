// The calendar half of the calendar service: access, calendars, today's events and the loops.
#include "calendar/CalendarService.h"

#include "calendar/CalendarOrder.h"
#include "calendar/EnabledCalendars.h"
#include "system/DebugLine.h"
#include "system/Preferences.h"
#include "system/StartTask.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace quorvel {

void printCalendarLine(const QString& text) {
    printDebugLine(QStringLiteral("📅 [CalendarService] ") + text);
}

CalendarService::CalendarService(CalendarBackend* backend, Preferences* preferences, QObject* parent,
                                 Clock clock)
    : QObject(parent)
    , m_backend(backend)
    , m_preferences(preferences)
    , m_clock(std::move(clock)) {
    m_backend->setParent(this);
    if (m_preferences)
        m_enabledCalendarIDs =
            enabledCalendarsFromStored(m_preferences->value(QString::fromLatin1(kEnabledCalendarIDsKey)));

    updateAuthorizationStatus();
    setIsRemindersAuthorized(m_backend->access() == CalendarAccess::fullAccess);
    if (m_isAuthorized) {
        loadCalendars();
        fetchTodayEvents();
    }
    if (m_isRemindersAuthorized && syncEnabled())
        fetchReminders();

    // The store-change loop: the connection coming up counts as a change too.
    m_storeChangeTimer = new QTimer(this);
    m_storeChangeTimer->setSingleShot(true);
    m_storeChangeTimer->setInterval(kStoreChangeDelayMs);
    connect(m_storeChangeTimer, &QTimer::timeout, this, &CalendarService::handleStoreChange);
    auto scheduleStoreChange = [this] {
        if (!m_storeChangeTimer->isActive())
            m_storeChangeTimer->start();
    };
    connect(m_backend, &CalendarBackend::storeChanged, this, scheduleStoreChange);
    connect(m_backend, &CalendarBackend::accessChanged, this, scheduleStoreChange);

    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        refresh();
                });

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(kRefreshIntervalMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &CalendarService::refresh);
    m_refreshTimer->start();
}

CalendarService::~CalendarService() = default;

QDateTime CalendarService::now() const {
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

bool CalendarService::syncEnabled() const {
    return m_preferences && m_preferences->boolean(QString::fromLatin1(kSyncRemindersKey), false);
}

QList<CalendarEvent> CalendarService::allDayEvents() const {
    return quorvel::allDayEvents(m_todayEvents);
}

QList<CalendarEvent> CalendarService::timedEvents() const {
    return quorvel::timedEvents(m_todayEvents);
}

// ---- access ----

void CalendarService::updateAuthorizationStatus() {
    const CalendarAccess access = m_backend->access();
    setIsAuthorized(access == CalendarAccess::fullAccess);
    setIsDenied(access == CalendarAccess::restricted || access == CalendarAccess::denied);
}

QCoro::Task<void> CalendarService::requestAccess() {
    QPointer<CalendarService> self(this);
    const int before = int(m_backend->access());
    printCalendarLine(QStringLiteral("status before request: %1 (0=notDetermined, 1=restricted, 2=denied, "
                                     "3=fullAccess)")
                          .arg(before));
    QPointer<CalendarBackend> backend = m_backend;
    const CalendarBackend::AccessAnswer answer = co_await backend->requestAccess();
    if (!self || !m_backend)
        co_return;
    if (answer.error)
        printCalendarLine(QStringLiteral("requestFullAccessToEvents error: ") + answer.error->message);
    else
        printCalendarLine(QStringLiteral("requestFullAccessToEvents returned: ") +
                          (answer.granted ? QStringLiteral("true") : QStringLiteral("false")));
    if (answer.granted && !answer.error) {
        setIsAuthorized(true);
        setIsDenied(false);
        loadCalendars();
        fetchTodayEvents();
        co_return;
    }
    updateAuthorizationStatus();
    const CalendarAccess access = m_backend->access();
    if (access == CalendarAccess::notDetermined || access == CalendarAccess::denied)
        setIsDenied(true);
}

bool CalendarService::openPrivacySettings() {
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(kSettingsProgram));
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, {QString::fromLatin1(kSettingsPanel)});
}

// ---- calendars and events ----

void CalendarService::loadCalendars() {
    setAvailableCalendars(sortedByTitle(m_backend->eventCalendars()));
}

void CalendarService::fetchTodayEvents() {
    startTask(this, "fetch today's events", runEventFetch());
}

QCoro::Task<void> CalendarService::runEventFetch() {
    QPointer<CalendarService> self(this);
    const quint64 generation = ++m_eventGeneration;
    const QDateTime moment = now();
    const QDate today = moment.toLocalTime().date();
    const QDateTime start = today.startOfDay();
    const QDateTime end = today.addDays(1).startOfDay();
    if (!start.isValid() || !end.isValid())
        co_return;
    const std::optional<QStringList> calendarIds =
        searchedCalendarIds(m_enabledCalendarIDs, m_availableCalendars);
    QList<CalendarEvent> events;
    if (!calendarIds || !calendarIds->isEmpty()) {
        QPointer<CalendarBackend> backend = m_backend;
        events = co_await backend->events(calendarIds, start, end);
        if (!self || generation != m_eventGeneration)
            co_return;
    } else {
        ++m_eventGeneration; // an empty choice answers at once and wins over older fetches
    }
    setTodayEvents(events);
    setLastFetchDate(moment);
}

void CalendarService::toggleCalendar(const QString& calendarId) {
    setEnabledCalendarIDs(toggledCalendars(m_enabledCalendarIDs, calendarId, m_availableCalendars));
    storeEnabledCalendars();
    fetchTodayEvents();
}

void CalendarService::setAllCalendarsEnabled(bool enabled) {
    setEnabledCalendarIDs(enabled ? QSet<QString>{} : QSet<QString>{QString::fromLatin1(kNoCalendars)});
    storeEnabledCalendars();
    fetchTodayEvents();
}

void CalendarService::storeEnabledCalendars() {
    if (!m_preferences)
        return;
    QStringList ids(m_enabledCalendarIDs.begin(), m_enabledCalendarIDs.end());
    ids.sort();
    m_preferences->setValue(QString::fromLatin1(kEnabledCalendarIDsKey), ids);
}

// ---- loops ----

void CalendarService::refresh() {
    if (m_lastFetchDate && m_lastFetchDate->toLocalTime().date() != now().toLocalTime().date())
        printCalendarLine(QStringLiteral("day rollover detected, refreshing"));
    if (m_isAuthorized) {
        loadCalendars();
        fetchTodayEvents();
    }
    refreshReminders();
}

void CalendarService::handleStoreChange() {
    updateAuthorizationStatus();
    setIsRemindersAuthorized(m_backend->access() == CalendarAccess::fullAccess);
    if (m_isAuthorized) {
        loadCalendars();
        fetchTodayEvents();
    }
    refreshReminders();
}

// ---- setters ----

namespace {
template <typename T, typename Signal>
void assign(CalendarService* self, T& member, const T& value, Signal signal) {
    if (member == value)
        return;
    member = value;
    emit(self->*signal)();
}
} // namespace

void CalendarService::setIsAuthorized(bool value) {
    assign(this, m_isAuthorized, value, &CalendarService::isAuthorizedChanged);
}
void CalendarService::setIsDenied(bool value) {
    assign(this, m_isDenied, value, &CalendarService::isDeniedChanged);
}
void CalendarService::setIsRemindersAuthorized(bool value) {
    assign(this, m_isRemindersAuthorized, value, &CalendarService::isRemindersAuthorizedChanged);
}
void CalendarService::setTodayEvents(const QList<CalendarEvent>& events) {
    assign(this, m_todayEvents, events, &CalendarService::todayEventsChanged);
}
void CalendarService::setTodayReminders(const QList<Reminder>& reminders) {
    assign(this, m_todayReminders, reminders, &CalendarService::todayRemindersChanged);
}
void CalendarService::setAvailableCalendars(const QList<CalendarInfo>& calendars) {
    assign(this, m_availableCalendars, calendars, &CalendarService::availableCalendarsChanged);
}
void CalendarService::setEnabledCalendarIDs(const QSet<QString>& ids) {
    assign(this, m_enabledCalendarIDs, ids, &CalendarService::enabledCalendarIDsChanged);
}
void CalendarService::setLastFetchDate(const std::optional<QDateTime>& date) {
    assign(this, m_lastFetchDate, date, &CalendarService::lastFetchDateChanged);
}

} // namespace quorvel
