#pragma once

#include "model/NotificationSound.h"
#include "model/ReminderTarget.h"
#include "model/SnoozeDuration.h"
#include "sessions/NotificationCenter.h"
#include "sessions/SoundPlayer.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace quorvel {

// Puts the app's notifications on the screen: a session that finished, waits for input or went
// stale, and reminders for a session or an issue. Keeps the sound chosen per notification type
// and the snooze duration in the user defaults, and plays the sound through the sound player.
// Main thread only; every operation returns at once.
class NotificationService : public QObject {
    Q_OBJECT

public:
    static constexpr auto kSessionEventCategory = "SESSION_EVENT";
    static constexpr auto kIssueReminderCategory = "ISSUE_REMINDER";
    static constexpr auto kOpenInBoardAction = "OPEN_IN_BOARD";
    static constexpr auto kResumeInTerminalAction = "RESUME_IN_TERMINAL";
    static constexpr auto kSnoozeAction = "SNOOZE";

    // Registers the categories on the centre at once.
    NotificationService(NotificationCenter* center, SoundPlayer* soundPlayer, QObject* parent = nullptr);

    NotificationCenter* center() const { return m_center; }
    SoundPlayer* soundPlayer() const { return m_soundPlayer; }

    void registerNotificationCategories();

    void notifySessionFinished(const QString& projectName, const QString& sessionTitle,
                               const std::optional<QString>& message, const std::optional<QString>& branch,
                               const QString& sessionId, const QString& projectPath);
    void notifySessionWaiting(const QString& projectName, const QString& sessionTitle,
                              const std::optional<QString>& message, const std::optional<QString>& branch,
                              const QString& sessionId, const QString& projectPath);
    void notifySessionStale(const QString& projectName, const QString& sessionTitle,
                            const std::optional<QString>& branch, const QString& sessionId,
                            const QString& projectPath);
    // The one form of every session notification, also for "Plan Ready" and "Review Complete",
    // which the app core posts with the transcript's message as body. Nothing is posted for a
    // type whose sound is set to none, nor for prMerged.
    void notifySessionEvent(NotificationType type, const QString& projectName, const QString& body,
                            const std::optional<QString>& branch, const QString& sessionId,
                            const QString& projectPath);

    // A reminder after the current snooze duration.
    void scheduleReminder(const ReminderTarget& target);
    // A reminder at the start of the date's minute.
    void scheduleReminderAt(const ReminderTarget& target, const QDateTime& date,
                            const std::optional<QString>& note);

    static NotificationSound soundForType(NotificationType type);
    static void setSoundForType(NotificationSound sound, NotificationType type);
    static SnoozeDuration currentSnoozeDuration();
    // "soundForSessionFinished", …
    static QString soundKey(NotificationType type);
    static NotificationSound defaultSound(NotificationType type);

private:
    NotificationRequest reminderRequest(const ReminderTarget& target, const QString& body) const;
    QString reminderIdentifier(const ReminderTarget& target);

    QPointer<NotificationCenter> m_center;
    QPointer<SoundPlayer> m_soundPlayer;
    double m_lastReminderStamp = 0;
};

} // namespace quorvel
