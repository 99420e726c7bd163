#include "views/common/Motion.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace quorvel::motion {

namespace {

struct MotionSetting {
    std::optional<bool> forced;
    bool reduce = false;
    bool asked = false;
    bool transitions = true;
};

MotionSetting& setting() {
    static MotionSetting value;
    return value;
}

// Asks the settings portal once, without waiting for the answer.
void askPortal() {
    MotionSetting& motion = setting();
    if (motion.asked)
        return;
    motion.asked = true;
    if (qgetenv("QUORVEL_REDUCE_MOTION") == "1") {
        motion.reduce = true;
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<QDBusVariant> reply = *w;
        if (!reply.isError()) {
            QVariant value = reply.value().variant();
            // The portal wraps the value in one more variant.
            if (value.canConvert<QDBusVariant>())
                value = value.value<QDBusVariant>().variant();
            if (value.typeId() == QMetaType::Bool)
                setting().reduce = !value.toBool();
        }
        w->deleteLater();
    });
}

} // namespace

bool reduced() {
    if (setting().forced)
        return *setting().forced;
    askPortal();
    return setting().reduce;
}

void setReducedForTesting(std::optional<bool> value) {
    setting().forced = value;
}

bool transitionsEnabled() {
    return setting().transitions && !reduced();
}

void setTransitionsEnabled(bool enabled) {
    setting().transitions = enabled;
}

} // namespace quorvel::motion
