// libecal first: GIO has a struct member named "signals", which Qt defines as a macro.
#include <libecal/libecal.h>

#include "calendar/EdsGLib.h"

#include "calendar/EdsCalendarBackend.h"
#include "calendar/WaitList.h"
#include "system/StartTask.h"

#include <QCoro/QCoroTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimeZone>

#include <chrono>
#include <map>

Q_LOGGING_CATEGORY(lcCalendarStore, "com.tavrik.Quorvel.CalendarStore")

namespace quorvel {

using eds::AsyncCall;
using eds::ErrorSlot;
using eds::GRef;
using eds::NotifiedCall;

namespace {

constexpr auto kBuiltinCalendarUid = "system-calendar";
constexpr auto kLocalAccountUid = "local-stub";
constexpr auto kLocalBackend = "local";
// How long a new task list may take to appear in the registry after it was committed.
constexpr auto kNewListWait = std::chrono::seconds(10);

CalendarError storeError(const QString& message) {
    return CalendarError{message.isEmpty() ? QStringLiteral("The calendar store did not answer.") : message};
}

// The desktop's zone (TZ first, as Qt reads it), for times written without a zone.
ICalTimezone* localZone() {
    const QByteArray id = QTimeZone::systemTimeZoneId();
    ICalTimezone* zone = id.isEmpty() ? nullptr : i_cal_timezone_get_builtin_timezone(id.constData());
    return zone ? zone : i_cal_timezone_get_utc_timezone();
}

QDate dateOf(const ICalTime* time) {
    return QDate(i_cal_time_get_year(time), i_cal_time_get_month(time), i_cal_time_get_day(time));
}

QTime timeOf(const ICalTime* time) {
    return QTime(i_cal_time_get_hour(time), i_cal_time_get_minute(time), i_cal_time_get_second(time));
}

// Local time of an iCalendar time: a day is its local midnight, a time without zone is local
// wall-clock time, `zone` (when given) overrides the time's own.
QDateTime localDateTime(const ICalTime* time, ICalTimezone* zone = nullptr) {
    if (!time || i_cal_time_is_null_time(time))
        return {};
    if (i_cal_time_is_date(time))
        return dateOf(time).startOfDay();
    if (i_cal_time_is_utc(time))
        return QDateTime(dateOf(time), timeOf(time), QTimeZone::utc()).toLocalTime();
    if (!zone)
        zone = i_cal_time_get_timezone(time);
    if (zone)
        return QDateTime::fromSecsSinceEpoch(qint64(i_cal_time_as_timet_with_zone(time, zone)));
    return QDateTime(dateOf(time), timeOf(time));
}

GRef<ICalTime> utcTime(const QDateTime& moment) {
    return GRef<ICalTime>::adopt(i_cal_time_new_from_timet_with_zone(time_t(moment.toSecsSinceEpoch()), FALSE,
                                                                     i_cal_timezone_get_utc_timezone()));
}

QString text(const gchar* value) {
    return value ? QString::fromUtf8(value) : QString();
}

std::optional<QColor> sourceColor(ESource* source, const char* extensionName) {
    if (!e_source_has_extension(source, extensionName))
        return std::nullopt;
    auto* selectable = E_SOURCE_SELECTABLE(e_source_get_extension(source, extensionName));
    gchar* spec = e_source_selectable_dup_color(selectable);
    const QColor color(text(spec));
    g_free(spec);
    return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
}

QString objectId(const QString& sourceId, const QString& uid) {
    return sourceId + QLatin1Char('/') + uid;
}

} // namespace

struct EdsCalendarBackend::Private {
    // A backend being destroyed cancels its calls, and GIO may answer a cancelled call at once,
    // inside the destructor: such answers must not touch it.
    static bool gone(const QPointer<EdsCalendarBackend>& backend) { return !backend || backend->d->closing; }

    struct Client {
        GRef<ECalClient> client;
        GRef<ECalClientView> view;
        bool connecting = false;
    };

    explicit Private(EdsCalendarBackend* owner)
        : q(owner)
        , attempts(owner)
        , settled(owner) {}

    EdsCalendarBackend* q;
    // Who waits for the running connection attempt, and for clients being connected.
    WaitList attempts;
    WaitList settled;
    GCancellable* cancellable = g_cancellable_new();
    bool closing = false;
    GRef<ESourceRegistry> registry;
    CalendarAccess access = CalendarAccess::notDetermined;
    bool connecting = false;
    std::map<QString, Client> clients; // by source UID

    ~Private() {
        for (auto& [id, slot] : clients)
            if (slot.view)
                g_signal_handlers_disconnect_by_data(slot.view.get(), q);
        if (registry)
            g_signal_handlers_disconnect_by_data(registry.get(), q);
        g_object_unref(cancellable);
    }

    void setAccess(CalendarAccess value) {
        if (access == value)
            return;
        access = value;
        emit q->accessChanged();
    }

    QList<CalendarInfo> sources(const char* extensionName) const {
        QList<CalendarInfo> result;
        if (!registry || access != CalendarAccess::fullAccess)
            return result;
        GList* list = e_source_registry_list_enabled(registry.get(), extensionName);
        for (GList* node = list; node; node = node->next) {
            auto* source = E_SOURCE(node->data);
            CalendarInfo info;
            info.id = text(e_source_get_uid(source));
            gchar* name = e_source_dup_display_name(source);
            info.title = text(name);
            g_free(name);
            info.color = sourceColor(source, extensionName);
            if (const gchar* parentId = e_source_get_parent(source)) {
                if (ESource* parent = e_source_registry_ref_source(registry.get(), parentId)) {
                    gchar* parentName = e_source_dup_display_name(parent);
                    info.accountTitle = text(parentName);
                    g_free(parentName);
                    g_object_unref(parent);
                }
            }
            result.append(info);
        }
        g_list_free_full(list, g_object_unref);
        return result;
    }

    void adoptRegistry(GRef<ESourceRegistry> value) {
        if (registry)
            g_signal_handlers_disconnect_by_data(registry.get(), q);
        registry = std::move(value);
        if (!registry)
            return;
        for (const char* name : {"source-added", "source-changed", "source-enabled"})
            g_signal_connect(registry.get(), name, G_CALLBACK(&Private::onSourceChanged), q);
        for (const char* name : {"source-removed", "source-disabled"})
            g_signal_connect(registry.get(), name, G_CALLBACK(&Private::onSourceGone), q);
    }

    bool hasBuiltinSources() const {
        if (!registry)
            return false;
        ESource* builtin = e_source_registry_ref_source(registry.get(), kBuiltinCalendarUid);
        if (!builtin)
            return false;
        g_object_unref(builtin);
        return true;
    }

    static void onSourceChanged(ESourceRegistry*, ESource*, gpointer data) {
        emit static_cast<EdsCalendarBackend*>(data)->storeChanged();
    }

    static void onSourceGone(ESourceRegistry*, ESource* source, gpointer data) {
        auto* backend = static_cast<EdsCalendarBackend*>(data);
        backend->d->forgetClient(text(e_source_get_uid(source)));
        emit backend->storeChanged();
    }

    static void onViewObjects(ECalClientView*, gpointer, gpointer data) {
        emit static_cast<EdsCalendarBackend*>(data)->storeChanged();
    }

    void forgetClient(const QString& sourceId) {
        const auto it = clients.find(sourceId);
        if (it == clients.end() || it->second.connecting)
            return;
        if (it->second.view)
            g_signal_handlers_disconnect_by_data(it->second.view.get(), q);
        clients.erase(it);
    }

    // One attempt to reach the registry. Without Evolution Data Server the registry is still
    // made but holds none of its built-in sources: that is "restricted".
    static QCoro::Task<AccessAnswer> connectRegistry(QPointer<EdsCalendarBackend> backend) {
        Private* d = backend->d.get();
        d->connecting = true;
        GCancellable* cancellable = d->cancellable;
        AsyncCall call([cancellable](GAsyncReadyCallback ready, gpointer data) {
            e_source_registry_new(cancellable, ready, data);
        });
        GAsyncResult* result = co_await call;
        if (Private::gone(backend))
            co_return AccessAnswer{false, storeError({})};
        d = backend->d.get();
        ErrorSlot error;
        auto registry = GRef<ESourceRegistry>::adopt(e_source_registry_new_finish(result, error.out()));
        d->connecting = false;
        AccessAnswer answer;
        if (!registry) {
            qCWarning(lcCalendarStore) << "no calendar registry:" << error.message();
            answer.error = storeError(error.message());
        }
        d->adoptRegistry(registry);
        answer.granted = d->hasBuiltinSources();
        d->setAccess(answer.granted ? CalendarAccess::fullAccess : CalendarAccess::restricted);
        d->attempts.resumeAll();
        co_return answer;
    }

    // The connected client of a source, connecting it the first time (once: later callers wait
    // for the running connection). None when the source is unknown or does not connect.
    static QCoro::Task<GRef<ECalClient>> clientFor(QPointer<EdsCalendarBackend> backend, QString sourceId,
                                                   ECalClientSourceType type) {
        while (!Private::gone(backend)) {
            Private* d = backend->d.get();
            const auto it = d->clients.find(sourceId);
            if (it == d->clients.end())
                break;
            if (it->second.client) {
                GRef<ECalClient> connected = it->second.client; // co_return of a member moves it out
                co_return connected;
            }
            auto settled = d->settled.wait();
            co_await settled;
        }
        if (Private::gone(backend) || !backend->d->registry)
            co_return GRef<ECalClient>();
        Private* d = backend->d.get();
        const QByteArray uid = sourceId.toUtf8();
        auto source = GRef<ESource>::adopt(e_source_registry_ref_source(d->registry.get(), uid.constData()));
        if (!source)
            co_return GRef<ECalClient>();
        d->clients[sourceId].connecting = true;
        GCancellable* cancellable = d->cancellable;
        ESource* sourcePointer = source.get();
        // (guint32)-1: return once the backend is opened. A positive wait holds the call that
        // long when nothing prompts for credentials (headless), and 0 never returns.
        AsyncCall call([cancellable, sourcePointer, type](GAsyncReadyCallback ready, gpointer data) {
            e_cal_client_connect(sourcePointer, type, guint32(-1), cancellable, ready, data);
        });
        GAsyncResult* result = co_await call;
        if (Private::gone(backend))
            co_return GRef<ECalClient>();
        d = backend->d.get();
        ErrorSlot error;
        EClient* connected = e_cal_client_connect_finish(result, error.out());
        if (!connected) {
            qCWarning(lcCalendarStore) << "calendar" << sourceId << "did not connect:" << error.message();
            d->clients.erase(sourceId);
            d->settled.resumeAll();
            co_return GRef<ECalClient>();
        }
        auto client = GRef<ECalClient>::adopt(E_CAL_CLIENT(connected));
        e_cal_client_set_default_timezone(client.get(), localZone());
        Client& slot = d->clients[sourceId];
        slot.connecting = false;
        slot.client = client;
        d->settled.resumeAll();
        startTask(backend.data(), "watch a calendar", watch(backend, sourceId, client));
        co_return client;
    }

    // One view per client: other programs' changes to its objects arrive as store changes.
    static QCoro::Task<void> watch(QPointer<EdsCalendarBackend> backend, QString sourceId,
                                   GRef<ECalClient> client) {
        GCancellable* cancellable = backend->d->cancellable;
        ECalClient* clientPointer = client.get();
        AsyncCall call([cancellable, clientPointer](GAsyncReadyCallback ready, gpointer data) {
            e_cal_client_get_view(clientPointer, "#t", cancellable, ready, data);
        });
        GAsyncResult* result = co_await call;
        if (Private::gone(backend))
            co_return;
        ECalClientView* view = nullptr;
        ErrorSlot error;
        if (!e_cal_client_get_view_finish(client.get(), result, &view, error.out())) {
            qCWarning(lcCalendarStore) << "no view of" << sourceId << error.message();
            co_return;
        }
        auto viewRef = GRef<ECalClientView>::adopt(view);
        Private* d = backend->d.get();
        const auto it = d->clients.find(sourceId);
        if (it == d->clients.end() || it->second.client.get() != client.get())
            co_return;
        it->second.view = viewRef;
        for (const char* name : {"objects-added", "objects-modified", "objects-removed"})
            g_signal_connect(view, name, G_CALLBACK(&Private::onViewObjects), backend.data());
        // Only changes from now on, not the objects already there. These two calls have no
        // asynchronous form; they go to the factory that has just answered.
        ErrorSlot flagsError;
        e_cal_client_view_set_flags(view, E_CAL_CLIENT_VIEW_FLAGS_NONE, flagsError.out());
        ErrorSlot startError;
        e_cal_client_view_start(view, startError.out());
        if (startError.error)
            qCWarning(lcCalendarStore) << "view of" << sourceId << "did not start:" << startError.message();
        // What changed between the connection and the start of the view was not announced.
        emit backend->storeChanged();
    }

    static CalendarEvent eventFrom(const CalendarInfo& calendar, ICalComponent* component, ICalTime* start,
                                   ICalTime* end) {
        CalendarEvent event;
        event.calendarId = calendar.id;
        event.calendarColor = calendar.color;
        const QString uid = text(i_cal_component_get_uid(component));
        QString recurrence;
        if (auto rid = GRef<ICalTime>::adopt(i_cal_component_get_recurrenceid(component));
            rid && !i_cal_time_is_null_time(rid.get())) {
            gchar* ridText = i_cal_time_as_ical_string(rid.get());
            recurrence = text(ridText);
            g_free(ridText);
        }
        event.id = objectId(calendar.id, uid) + QLatin1Char('/') + recurrence;
        event.title = text(i_cal_component_get_summary(component));
        event.location = text(i_cal_component_get_location(component));
        event.isAllDay = i_cal_time_is_date(start);
        event.start = localDateTime(start);
        event.end = end ? localDateTime(end) : QDateTime();
        if (!event.end.isValid())
            event.end = event.isAllDay ? event.start.addDays(1) : event.start;
        return event;
    }

    static Reminder reminderFrom(const QString& listId, ECalClient* client, ECalComponent* component) {
        Reminder reminder;
        reminder.listId = listId;
        reminder.uid = text(e_cal_component_get_uid(component));
        reminder.id = objectId(listId, reminder.uid);
        if (ECalComponentText* summary = e_cal_component_get_summary(component)) {
            reminder.title = text(e_cal_component_text_get_value(summary));
            e_cal_component_text_free(summary);
        }
        if (GSList* descriptions = e_cal_component_get_descriptions(component)) {
            reminder.notes =
                text(e_cal_component_text_get_value(static_cast<ECalComponentText*>(descriptions->data)));
            g_slist_free_full(descriptions, reinterpret_cast<GDestroyNotify>(e_cal_component_text_free));
        }
        if (ECalComponentDateTime* due = e_cal_component_get_due(component)) {
            ICalTimezone* zone = nullptr;
            if (const gchar* tzid = e_cal_component_datetime_get_tzid(due))
                zone = e_timezone_cache_get_timezone(E_TIMEZONE_CACHE(client), tzid);
            const QDateTime dueDate = localDateTime(e_cal_component_datetime_get_value(due), zone);
            if (dueDate.isValid())
                reminder.dueDate = dueDate;
            e_cal_component_datetime_free(due);
        }
        auto completed = GRef<ICalTime>::adopt(e_cal_component_get_completed(component));
        if (completed)
            reminder.completionDate = localDateTime(completed.get());
        reminder.isCompleted = e_cal_component_get_status(component) == I_CAL_STATUS_COMPLETED || completed;
        return reminder;
    }
};

EdsCalendarBackend::EdsCalendarBackend(QObject* parent)
    : CalendarBackend(parent)
    , d(std::make_unique<Private>(this)) {
    startTask(this, "connect to the calendars", Private::connectRegistry(QPointer<EdsCalendarBackend>(this)));
}

EdsCalendarBackend::~EdsCalendarBackend() {
    d->closing = true;
    g_cancellable_cancel(d->cancellable);
}

CalendarAccess EdsCalendarBackend::access() const {
    return d->access;
}

QCoro::Task<CalendarBackend::AccessAnswer> EdsCalendarBackend::requestAccess() {
    QPointer<EdsCalendarBackend> self(this);
    while (d->connecting) {
        auto attempt = d->attempts.wait();
        co_await attempt;
        if (Private::gone(self))
            co_return AccessAnswer{false, storeError({})};
    }
    if (d->access == CalendarAccess::fullAccess)
        co_return AccessAnswer{true, std::nullopt};
    const AccessAnswer answer = co_await Private::connectRegistry(self);
    co_return answer;
}

QList<CalendarInfo> EdsCalendarBackend::eventCalendars() const {
    return d->sources(E_SOURCE_EXTENSION_CALENDAR);
}

QList<CalendarInfo> EdsCalendarBackend::taskLists() const {
    return d->sources(E_SOURCE_EXTENSION_TASK_LIST);
}

QCoro::Task<QList<CalendarEvent>> EdsCalendarBackend::events(std::optional<QStringList> calendarIds,
                                                             QDateTime start, QDateTime end) {
    QPointer<EdsCalendarBackend> self(this);
    QList<CalendarEvent> result;
    const QList<CalendarInfo> calendars = eventCalendars();
    for (const CalendarInfo& calendar : calendars) {
        if (calendarIds && !calendarIds->contains(calendar.id))
            continue;
        const QString id = calendar.id;
        const GRef<ECalClient> client =
            co_await Private::clientFor(self, id, E_CAL_CLIENT_SOURCE_TYPE_EVENTS);
        if (Private::gone(self))
            co_return QList<CalendarEvent>();
        if (!client)
            continue;
        QList<CalendarEvent> found;
        struct Collector {
            const CalendarInfo* calendar;
            QList<CalendarEvent>* found;
        } collector{&calendar, &found};
        ECalClient* clientPointer = client.get();
        GCancellable* cancellable = d->cancellable;
        const time_t from = time_t(start.toSecsSinceEpoch());
        const time_t to = time_t(end.toSecsSinceEpoch());
        NotifiedCall call([&collector, clientPointer, cancellable, from, to](gpointer data,
                                                                             GDestroyNotify done) {
            // The instance callback and the notify share one data pointer: the call's own.
            struct Relay {
                Collector* collector;
                gpointer data;
                GDestroyNotify done;
            };
            auto* relay = new Relay{&collector, data, done};
            e_cal_client_generate_instances(
                clientPointer, from, to, cancellable,
                [](ICalComponent* component, ICalTime* instanceStart, ICalTime* instanceEnd, gpointer user,
                   GCancellable*, GError**) -> gboolean {
                    auto* relay = static_cast<Relay*>(user);
                    relay->collector->found->append(Private::eventFrom(*relay->collector->calendar, component,
                                                                       instanceStart, instanceEnd));
                    return TRUE;
                },
                relay,
                [](gpointer user) {
                    auto* relay = static_cast<Relay*>(user);
                    const gpointer data = relay->data;
                    const GDestroyNotify done = relay->done;
                    delete relay;
                    done(data);
                });
        });
        co_await call;
        if (Private::gone(self))
            co_return QList<CalendarEvent>();
        // The store hands out what touches [start, end]; keep what lies in [start, end).
        for (const CalendarEvent& event : found)
            if (event.start < end &&
                (event.end > start || (event.end == event.start && event.start >= start)))
                result.append(event);
    }
    co_return result;
}

QCoro::Task<QList<Reminder>> EdsCalendarBackend::reminders(QString listId) {
    QPointer<EdsCalendarBackend> self(this);
    const GRef<ECalClient> client = co_await Private::clientFor(self, listId, E_CAL_CLIENT_SOURCE_TYPE_TASKS);
    if (Private::gone(self) || !client)
        co_return QList<Reminder>();
    ECalClient* clientPointer = client.get();
    GCancellable* cancellable = d->cancellable;
    AsyncCall call([clientPointer, cancellable](GAsyncReadyCallback ready, gpointer data) {
        e_cal_client_get_object_list_as_comps(clientPointer, "#t", cancellable, ready, data);
    });
    GAsyncResult* result = co_await call;
    if (Private::gone(self))
        co_return QList<Reminder>();
    GSList* components = nullptr;
    ErrorSlot error;
    if (!e_cal_client_get_object_list_as_comps_finish(clientPointer, result, &components, error.out())) {
        qCWarning(lcCalendarStore) << "to-dos of" << listId << "not read:" << error.message();
        co_return QList<Reminder>();
    }
    QList<Reminder> reminders;
    for (GSList* node = components; node; node = node->next) {
        auto* component = E_CAL_COMPONENT(node->data);
        if (e_cal_component_get_vtype(component) == E_CAL_COMPONENT_TODO)
            reminders.append(Private::reminderFrom(listId, clientPointer, component));
    }
    g_slist_free_full(components, g_object_unref);
    co_return reminders;
}

QCoro::Task<std::optional<CalendarError>>
EdsCalendarBackend::setReminderCompleted(Reminder reminder, bool completed, QDateTime when) {
    QPointer<EdsCalendarBackend> self(this);
    const QString listId = reminder.listId;
    const GRef<ECalClient> client = co_await Private::clientFor(self, listId, E_CAL_CLIENT_SOURCE_TYPE_TASKS);
    if (Private::gone(self) || !client)
        co_return storeError(QStringLiteral("The task list could not be opened."));
    ECalClient* clientPointer = client.get();
    GCancellable* cancellable = d->cancellable;
    const QByteArray uid = reminder.uid.toUtf8();
    AsyncCall read([clientPointer, cancellable, &uid](GAsyncReadyCallback ready, gpointer data) {
        e_cal_client_get_object(clientPointer, uid.constData(), nullptr, cancellable, ready, data);
    });
    GAsyncResult* readResult = co_await read;
    if (Private::gone(self))
        co_return storeError({});
    ICalComponent* object = nullptr;
    ErrorSlot readError;
    if (!e_cal_client_get_object_finish(clientPointer, readResult, &object, readError.out()))
        co_return storeError(readError.message());
    auto component = GRef<ECalComponent>::adopt(e_cal_component_new_from_icalcomponent(object));
    if (!component)
        co_return storeError(QStringLiteral("The to-do could not be read."));
    if (completed) {
        e_cal_component_set_status(component.get(), I_CAL_STATUS_COMPLETED);
        const GRef<ICalTime> moment = utcTime(when);
        e_cal_component_set_completed(component.get(), moment.get());
        e_cal_component_set_percent_complete(component.get(), 100);
    } else {
        // Open again: nothing of the completion may stay behind.
        e_cal_component_set_status(component.get(), I_CAL_STATUS_NEEDSACTION);
        e_cal_component_set_completed(component.get(), nullptr);
        e_cal_component_set_percent_complete(component.get(), 0);
    }
    ICalComponent* changed = e_cal_component_get_icalcomponent(component.get());
    AsyncCall write([clientPointer, cancellable, changed](GAsyncReadyCallback ready, gpointer data) {
        e_cal_client_modify_object(clientPointer, changed, E_CAL_OBJ_MOD_THIS, E_CAL_OPERATION_FLAG_NONE,
                                   cancellable, ready, data);
    });
    GAsyncResult* writeResult = co_await write;
    if (Private::gone(self))
        co_return storeError({});
    ErrorSlot writeError;
    if (!e_cal_client_modify_object_finish(clientPointer, writeResult, writeError.out()))
        co_return storeError(writeError.message());
    co_return std::nullopt;
}

QCoro::Task<std::optional<CalendarError>> EdsCalendarBackend::removeReminder(Reminder reminder) {
    QPointer<EdsCalendarBackend> self(this);
    const QString listId = reminder.listId;
    const GRef<ECalClient> client = co_await Private::clientFor(self, listId, E_CAL_CLIENT_SOURCE_TYPE_TASKS);
    if (Private::gone(self) || !client)
        co_return storeError(QStringLiteral("The task list could not be opened."));
    ECalClient* clientPointer = client.get();
    GCancellable* cancellable = d->cancellable;
    const QByteArray uid = reminder.uid.toUtf8();
    AsyncCall call([clientPointer, cancellable, &uid](GAsyncReadyCallback ready, gpointer data) {
        e_cal_client_remove_object(clientPointer, uid.constData(), nullptr, E_CAL_OBJ_MOD_ALL,
                                   E_CAL_OPERATION_FLAG_NONE, cancellable, ready, data);
    });
    GAsyncResult* result = co_await call;
    if (Private::gone(self))
        co_return storeError({});
    ErrorSlot error;
    if (!e_cal_client_remove_object_finish(clientPointer, result, error.out()))
        co_return storeError(error.message());
    co_return std::nullopt;
}

std::optional<QString> EdsCalendarBackend::defaultTaskListId() const {
    if (!d->registry || d->access != CalendarAccess::fullAccess)
        return std::nullopt;
    ESource* source = e_source_registry_ref_default_task_list(d->registry.get());
    if (!source)
        return std::nullopt;
    const QString id = text(e_source_get_uid(source));
    g_object_unref(source);
    return id;
}

QCoro::Task<CalendarBackend::CreatedList> EdsCalendarBackend::createTaskList(QString title) {
    QPointer<EdsCalendarBackend> self(this);
    if (!d->registry || d->access != CalendarAccess::fullAccess)
        co_return CreatedList{{}, storeError(QStringLiteral("Evolution Data Server is not running."))};
    ErrorSlot newError;
    auto source = GRef<ESource>::adopt(e_source_new(nullptr, nullptr, newError.out()));
    if (!source)
        co_return CreatedList{{}, storeError(newError.message())};
    const QByteArray name = title.toUtf8();
    e_source_set_display_name(source.get(), name.constData());
    // Beside the default task list when that one is kept on this computer; a list of an online
    // account would have to be made on its server.
    QByteArray parent = kLocalAccountUid;
    if (ESource* fallback = e_source_registry_ref_default_task_list(d->registry.get())) {
        auto* extension = E_SOURCE_BACKEND(e_source_get_extension(fallback, E_SOURCE_EXTENSION_TASK_LIST));
        if (g_strcmp0(e_source_backend_get_backend_name(extension), kLocalBackend) == 0 &&
            e_source_get_parent(fallback))
            parent = e_source_get_parent(fallback);
        g_object_unref(fallback);
    }
    e_source_set_parent(source.get(), parent.constData());
    auto* taskList = E_SOURCE_BACKEND(e_source_get_extension(source.get(), E_SOURCE_EXTENSION_TASK_LIST));
    e_source_backend_set_backend_name(taskList, kLocalBackend);
    const QString id = text(e_source_get_uid(source.get()));

    ESourceRegistry* registry = d->registry.get();
    ESource* sourcePointer = source.get();
    GCancellable* cancellable = d->cancellable;
    AsyncCall commit([registry, sourcePointer, cancellable](GAsyncReadyCallback ready, gpointer data) {
        e_source_registry_commit_source(registry, sourcePointer, cancellable, ready, data);
    });
    GAsyncResult* result = co_await commit;
    if (Private::gone(self))
        co_return CreatedList{{}, storeError({})};
    ErrorSlot error;
    if (!e_source_registry_commit_source_finish(d->registry.get(), result, error.out()))
        co_return CreatedList{{}, storeError(error.message())};

    // The registry lists the new source a moment after the commit returns; its client can only
    // be connected from then on.
    const QByteArray uid = id.toUtf8();
    const auto deadline = std::chrono::steady_clock::now() + kNewListWait;
    while (!Private::gone(self) && std::chrono::steady_clock::now() < deadline) {
        if (ESource* listed = e_source_registry_ref_source(d->registry.get(), uid.constData())) {
            g_object_unref(listed);
            co_return CreatedList{id, std::nullopt};
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    }
    co_return CreatedList{id, std::nullopt};
}

QCoro::Task<std::optional<CalendarError>> EdsCalendarBackend::addReminder(QString listId,
                                                                          NewReminder reminder) {
    QPointer<EdsCalendarBackend> self(this);
    const GRef<ECalClient> client = co_await Private::clientFor(self, listId, E_CAL_CLIENT_SOURCE_TYPE_TASKS);
    if (Private::gone(self))
        co_return storeError({});
    if (!client)
        co_return storeError(QStringLiteral("The task list \u201c%1\u201d could not be opened.").arg(listId));

    // Built with the component setters, which escape every value: a title can never add
    // properties or components of its own.
    auto component = GRef<ECalComponent>::adopt(e_cal_component_new());
    e_cal_component_set_new_vtype(component.get(), E_CAL_COMPONENT_TODO);
    gchar* uid = e_util_generate_uid();
    e_cal_component_set_uid(component.get(), uid);
    g_free(uid);
    const QByteArray title = reminder.title.toUtf8();
    ECalComponentText* summary = e_cal_component_text_new(title.constData(), nullptr);
    e_cal_component_set_summary(component.get(), summary);
    const QByteArray notes = reminder.notes.toUtf8();
    ECalComponentText* description = e_cal_component_text_new(notes.constData(), nullptr);
    GSList descriptions{description, nullptr};
    e_cal_component_set_descriptions(component.get(), &descriptions);
    e_cal_component_text_free(description);

    // Due at a wall-clock minute, with no zone recorded.
    ICalTime* due = i_cal_time_new_null_time();
    i_cal_time_set_date(due, reminder.due.date().year(), reminder.due.date().month(),
                        reminder.due.date().day());
    i_cal_time_set_time(due, reminder.due.time().hour(), reminder.due.time().minute(), 0);
    ECalComponentDateTime* dueValue = e_cal_component_datetime_new_take(due, nullptr);
    e_cal_component_set_due(component.get(), dueValue);
    e_cal_component_datetime_free(dueValue);

    ECalComponentAlarm* alarm = e_cal_component_alarm_new();
    e_cal_component_alarm_set_action(alarm, E_CAL_COMPONENT_ALARM_DISPLAY);
    e_cal_component_alarm_set_description(alarm, summary);
    const GRef<ICalTime> alarmTime = utcTime(reminder.alarm);
    ECalComponentAlarmTrigger* trigger = e_cal_component_alarm_trigger_new_absolute(alarmTime.get());
    e_cal_component_alarm_set_trigger(alarm, trigger);
    e_cal_component_alarm_trigger_free(trigger);
    e_cal_component_add_alarm(component.get(), alarm);
    e_cal_component_alarm_free(alarm);
    e_cal_component_text_free(summary);

    ECalClient* clientPointer = client.get();
    ICalComponent* object = e_cal_component_get_icalcomponent(component.get());
    GCancellable* cancellable = d->cancellable;
    AsyncCall call([clientPointer, object, cancellable](GAsyncReadyCallback ready, gpointer data) {
        e_cal_client_create_object(clientPointer, object, E_CAL_OPERATION_FLAG_NONE, cancellable, ready,
                                   data);
    });
    GAsyncResult* result = co_await call;
    if (Private::gone(self))
        co_return storeError({});
    gchar* createdUid = nullptr;
    ErrorSlot error;
    const bool created = e_cal_client_create_object_finish(clientPointer, result, &createdUid, error.out());
    g_free(createdUid);
    if (!created)
        co_return storeError(error.message());
    co_return std::nullopt;
}

} // namespace quorvel
