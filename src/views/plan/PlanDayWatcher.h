#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimeZone>
#include <QTimer>
#include <QVariantMap>

#include <functional>

namespace quorvel {

// Tells when the local date may have turned: at local midnight while the app runs, after the
// computer resumes from sleep (logind's PrepareForSleep on the system bus, when there is one) and
// when the time zone changes (timedate1's Timezone property there). The midnight timer is re-armed
// at most ten minutes ahead, and each time it looks at the zone again, so a changed clock or zone is
// noticed soon even without the bus.
class PlanDayWatcher : public QObject {
    Q_OBJECT
public:
    // `zone` is asked again at every re-check: the system's zone may change while the app runs.
    PlanDayWatcher(std::function<QDateTime()> now, std::function<QTimeZone()> zone,
                   QObject* parent = nullptr);
    PlanDayWatcher(std::function<QDateTime()> now, const QTimeZone& zone, QObject* parent = nullptr);

    // Whether the resume signal of the system bus is being listened to.
    bool watchesResume() const { return m_watchesResume; }
    // Whether timedate1's zone changes are being listened to.
    bool watchesTimeZone() const { return m_watchesTimeZone; }
    // Milliseconds until the timer next fires.
    int nextCheckInMilliseconds() const;

signals:
    void dayMayHaveChanged();

private slots:
    void prepareForSleep(bool starting);
    void timeSettingsChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);

private:
    void arm();

    std::function<QDateTime()> m_now;
    std::function<QTimeZone()> m_zone;
    QTimer m_timer;
    bool m_watchesResume = false;
    bool m_watchesTimeZone = false;
};

} // namespace quorvel
