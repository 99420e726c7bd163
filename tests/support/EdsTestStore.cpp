// libecal first: GIO has a struct member named "signals".
#include <libecal/libecal.h>

#include "support/EdsTestStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorvel::test {

namespace eds_test_store {
QString dataHome() {
    const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    return configured.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : configured;
}
} // namespace eds_test_store

struct EdsTestStore::Private {
    ESourceRegistry* registry = nullptr;

    ~Private() {
        if (registry)
            g_object_unref(registry);
    }

    ECalClient* connect(const QString& sourceId, ECalClientSourceType type) {
        const QByteArray uid = sourceId.toUtf8();
        ESource* source = registry ? e_source_registry_ref_source(registry, uid.constData()) : nullptr;
        if (!source)
            return nullptr;
        EClient* client = e_cal_client_connect_sync(source, type, guint32(-1), nullptr, nullptr);
        g_object_unref(source);
        return client ? E_CAL_CLIENT(client) : nullptr;
    }
};

bool EdsTestStore::isInstalled() {
    return QFileInfo::exists(QStringLiteral("/usr/libexec/evolution-source-registry")) &&
           QFileInfo::exists(QStringLiteral("/usr/libexec/evolution-calendar-factory"));
}

void EdsTestStore::seedPersonalCalendar(const QByteArray& ics) {
    const QString folder = eds_test_store::dataHome() + QStringLiteral("/evolution/calendar/system");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/calendar.ics"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(ics);
}

EdsTestStore::EdsTestStore()
    : d(std::make_unique<Private>()) {
    d->registry = e_source_registry_new_sync(nullptr, nullptr);
}

EdsTestStore::~EdsTestStore() = default;

bool EdsTestStore::isConnected() const {
    if (!d->registry)
        return false;
    ESource* builtin = e_source_registry_ref_source(d->registry, "system-calendar");
    if (builtin)
        g_object_unref(builtin);
    return builtin != nullptr;
}

QString EdsTestStore::addEvent(const QString& calendarId, const QByteArray& vevent) {
    ECalClient* client = d->connect(calendarId, E_CAL_CLIENT_SOURCE_TYPE_EVENTS);
    if (!client)
        return QStringLiteral("no client for ") + calendarId;
    ICalComponent* component = i_cal_component_new_from_string(vevent.constData());
    GError* error = nullptr;
    e_cal_client_create_object_sync(client, component, E_CAL_OPERATION_FLAG_NONE, nullptr, nullptr, &error);
    g_object_unref(component);
    g_object_unref(client);
    const QString message = error ? QString::fromUtf8(error->message) : QString();
    g_clear_error(&error);
    return message;
}

QStringList EdsTestStore::taskListsTitled(const QString& title) {
    QStringList ids;
    // Sources reach this registry a moment after another process made them.
    g_main_context_iteration(nullptr, FALSE);
    GList* sources = e_source_registry_list_enabled(d->registry, E_SOURCE_EXTENSION_TASK_LIST);
    for (GList* node = sources; node; node = node->next) {
        auto* source = E_SOURCE(node->data);
        if (QString::fromUtf8(e_source_get_display_name(source)) == title)
            ids.append(QString::fromUtf8(e_source_get_uid(source)));
    }
    g_list_free_full(sources, g_object_unref);
    return ids;
}

QList<QMap<QString, QStringList>> EdsTestStore::todos(const QString& listId) {
    QList<QMap<QString, QStringList>> result;
    ECalClient* client = d->connect(listId, E_CAL_CLIENT_SOURCE_TYPE_TASKS);
    if (!client)
        return result;
    GSList* objects = nullptr;
    if (e_cal_client_get_object_list_sync(client, "#t", &objects, nullptr, nullptr)) {
        for (GSList* node = objects; node; node = node->next) {
            auto* component = static_cast<ICalComponent*>(node->data);
            QMap<QString, QStringList> properties;
            for (ICalProperty* property = i_cal_component_get_first_property(component, I_CAL_ANY_PROPERTY);
                 property; property = i_cal_component_get_next_property(component, I_CAL_ANY_PROPERTY)) {
                const QString name = QString::fromUtf8(i_cal_property_get_property_name(property));
                ICalValue* value = i_cal_property_get_value(property);
                QString text;
                if (value && i_cal_value_isa(value) == I_CAL_TEXT_VALUE)
                    text = QString::fromUtf8(i_cal_value_get_text(value));
                else if (gchar* other = i_cal_property_get_value_as_string(property)) {
                    text = QString::fromUtf8(other);
                    g_free(other);
                }
                if (value)
                    g_object_unref(value);
                properties[name].append(text);
                g_object_unref(property);
            }
            int alarms = 0;
            for (ICalComponent* alarm =
                     i_cal_component_get_first_component(component, I_CAL_VALARM_COMPONENT);
                 alarm; alarm = i_cal_component_get_next_component(component, I_CAL_VALARM_COMPONENT)) {
                ++alarms;
                for (ICalProperty* property = i_cal_component_get_first_property(alarm, I_CAL_ANY_PROPERTY);
                     property; property = i_cal_component_get_next_property(alarm, I_CAL_ANY_PROPERTY)) {
                    const QString name = QStringLiteral("VALARM.") +
                                         QString::fromUtf8(i_cal_property_get_property_name(property));
                    gchar* other = i_cal_property_get_value_as_string(property);
                    properties[name].append(QString::fromUtf8(other));
                    g_free(other);
                    g_object_unref(property);
                }
                g_object_unref(alarm);
            }
            properties[QStringLiteral("VALARM")] = {QString::number(alarms)};
            int others = 0;
            for (ICalComponent* inner = i_cal_component_get_first_component(component, I_CAL_ANY_COMPONENT);
                 inner; inner = i_cal_component_get_next_component(component, I_CAL_ANY_COMPONENT)) {
                if (i_cal_component_isa(inner) != I_CAL_VALARM_COMPONENT)
                    ++others;
                g_object_unref(inner);
            }
            properties[QStringLiteral("OTHER_COMPONENTS")] = {QString::number(others)};
            result.append(properties);
        }
        g_slist_free_full(objects, g_object_unref);
    }
    g_object_unref(client);
    return result;
}

} // namespace quorvel::test
