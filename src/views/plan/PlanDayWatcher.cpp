#include "views/plan/PlanDayWatcher.h"

#include <QDBusConnection>

#include <algorithm>

namespace quorvel {

namespace {
constexpr qint64 kLongestWaitMilliseconds = 10 * 60 * 1000;
}

PlanDayWatcher::PlanDayWatcher(std::function<QDateTime()> now, const QTimeZone& zone, QObject* parent)
    : PlanDayWatcher(
          std::move(now), [zone] { return zone; }, parent) {}

PlanDayWatcher::PlanDayWatcher(std::function<QDateTime()> now, std::function<QTimeZone()> zone,
                               QObject* parent)
    : QObject(parent)
    , m_now(std::move(now))
    , m_zone(std::move(zone)) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        emit dayMayHaveChanged();
        arm();
    });
    arm();
    QDBusConnection system = QDBusConnection::systemBus();
    if (!system.isConnected())
        return;
    m_watchesResume =
        system.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                       this, SLOT(prepareForSleep(bool)));
    m_watchesTimeZone = system.connect(
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
        SLOT(timeSettingsChanged(QString, QVariantMap, QStringList)));
}

int PlanDayWatcher::nextCheckInMilliseconds() const {
    return m_timer.remainingTime();
}

void PlanDayWatcher::prepareForSleep(bool starting) {
    // False: the computer has just resumed.
    if (!starting)
        emit dayMayHaveChanged();
}

void PlanDayWatcher::timeSettingsChanged(const QString& interface, const QVariantMap& changed,
                                         const QStringList& invalidated) {
    const QString zone = QStringLiteral("Timezone");
    if (interface != QLatin1String("org.freedesktop.timedate1") ||
        (!changed.contains(zone) && !invalidated.contains(zone)))
        return;
    emit dayMayHaveChanged();
    // Midnight has moved with the zone.
    arm();
}

void PlanDayWatcher::arm() {
    const QTimeZone zone = m_zone();
    const QDateTime local = m_now().toTimeZone(zone);
    const QDateTime midnight(local.date().addDays(1), QTime(0, 0), zone);
    // A second past midnight, so the new date has surely begun.
    const qint64 wait = local.msecsTo(midnight) + 1000;
    m_timer.start(static_cast<int>(std::clamp<qint64>(wait, 1000, kLongestWaitMilliseconds)));
}

} // namespace quorvel
