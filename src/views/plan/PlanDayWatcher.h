#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimeZone>
#include <QTimer>

#include <functional>

namespace quorvel {

// Tells when the local date may have turned: at local midnight while the app runs, and after the
// computer resumes from sleep (logind's PrepareForSleep on the system bus, when there is one). The
// midnight timer is re-armed at most ten minutes ahead, so a changed clock or time zone is noticed
// soon too.
class PlanDayWatcher : public QObject {
    Q_OBJECT
public:
    PlanDayWatcher(std::function<QDateTime()> now, QTimeZone zone, QObject* parent = nullptr);

    // Whether the resume signal of the system bus is being listened to.
    bool watchesResume() const { return m_watchesResume; }
    // Milliseconds until the timer next fires.
    int nextCheckInMilliseconds() const;

signals:
    void dayMayHaveChanged();

private slots:
    void prepareForSleep(bool starting);

private:
    void arm();

    std::function<QDateTime()> m_now;
    QTimeZone m_zone;
    QTimer m_timer;
    bool m_watchesResume = false;
};

} // namespace quorvel
