#include "sessions/NotificationService.h"

#include "model/SettingsKeys.h"
#include "system/Preferences.h"

#include <charconv>
#include <cmath>

namespace quorvel {

namespace {

struct SessionKind {
    NotificationType type;
    const char* identifierPrefix;
    const char* title;
};

constexpr SessionKind kSessionKinds[] = {
    {NotificationType::sessionFinished, "session-finished-", "Session Finished"},
    {NotificationType::sessionWaiting, "session-waiting-", "Waiting for Input"},
    {NotificationType::sessionStale, "session-stale-", "Session Gone Stale"},
    {NotificationType::planReady, "plan-ready-", "Plan Ready"},
    {NotificationType::reviewComplete, "review-complete-", "Review Complete"},
};

const SessionKind* sessionKind(NotificationType type) {
    for (const SessionKind& kind : kSessionKinds) {
        if (kind.type == type)
            return &kind;
    }
    return nullptr;
}

QString subtitleFor(const QString& projectName, const std::optional<QString>& branch) {
    if (branch && !branch->isEmpty())
        return projectName + QStringLiteral(" \u00B7 ") + *branch;
    return projectName;
}

// Seconds since 1970 in the shortest decimal form that reads back the same, with a fraction.
QString timeStampText(double seconds) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed).ptr;
    QString text = QString::fromLatin1(buffer, int(end - buffer));
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

NotificationService::NotificationService(NotificationCenter* center, SoundPlayer* soundPlayer,
                                         QObject* parent)
    : QObject(parent)
    , m_center(center)
    , m_soundPlayer(soundPlayer) {
    registerNotificationCategories();
}

void NotificationService::registerNotificationCategories() {
    if (!m_center)
        return;
    const NotificationAction open{QString::fromLatin1(kOpenInBoardAction), QStringLiteral("Open in Board"),
                                  true};
    const NotificationAction resume{QString::fromLatin1(kResumeInTerminalAction),
                                    QStringLiteral("Resume in Terminal"), true};
    const NotificationAction snooze{QString::fromLatin1(kSnoozeAction), QStringLiteral("Remind Later"),
                                    false};
    m_center->setNotificationCategories({{QString::fromLatin1(kSessionEventCategory), {open, resume, snooze}},
                                         {QString::fromLatin1(kIssueReminderCategory), {open, snooze}}});
}

QString NotificationService::soundKey(NotificationType type) {
    switch (type) {
    case NotificationType::sessionFinished:
        return QString::fromLatin1(kSoundForSessionFinishedKey);
    case NotificationType::sessionWaiting:
        return QString::fromLatin1(kSoundForSessionWaitingKey);
    case NotificationType::sessionStale:
        return QString::fromLatin1(kSoundForSessionStaleKey);
    case NotificationType::planReady:
        return QString::fromLatin1(kSoundForPlanReadyKey);
    case NotificationType::reviewComplete:
        return QString::fromLatin1(kSoundForReviewCompleteKey);
    case NotificationType::prMerged:
        return QString::fromLatin1(kSoundForPRMergedKey);
    }
    return {};
}

NotificationSound NotificationService::defaultSound(NotificationType type) {
    switch (type) {
    case NotificationType::sessionFinished:
        return NotificationSound::taskComplete;
    case NotificationType::sessionWaiting:
        return NotificationSound::question;
    case NotificationType::sessionStale:
        return NotificationSound::error;
    case NotificationType::planReady:
        return NotificationSound::planReady;
    case NotificationType::reviewComplete:
    case NotificationType::prMerged:
        return NotificationSound::reviewComplete;
    }
    return NotificationSound::taskComplete;
}

NotificationSound NotificationService::soundForType(NotificationType type) {
    const QVariant stored = Preferences().value(soundKey(type));
    if (stored.typeId() == QMetaType::QString) {
        if (const auto sound = enumFromRaw<NotificationSound>(stored.toString()))
            return *sound;
    }
    return defaultSound(type);
}

void NotificationService::setSoundForType(NotificationSound sound, NotificationType type) {
    Preferences().setValue(soundKey(type), rawValue(sound));
}

SnoozeDuration NotificationService::currentSnoozeDuration() {
    return snoozeDurationFromStored(Preferences().value(QLatin1String(kSnoozeDurationKey)));
}

void NotificationService::notifySessionFinished(const QString& projectName, const QString& sessionTitle,
                                                const std::optional<QString>& message,
                                                const std::optional<QString>& branch,
                                                const QString& sessionId, const QString& projectPath) {
    notifySessionEvent(NotificationType::sessionFinished, projectName, message.value_or(sessionTitle), branch,
                       sessionId, projectPath);
}

void NotificationService::notifySessionWaiting(const QString& projectName, const QString& sessionTitle,
                                               const std::optional<QString>& message,
                                               const std::optional<QString>& branch, const QString& sessionId,
                                               const QString& projectPath) {
    notifySessionEvent(NotificationType::sessionWaiting, projectName, message.value_or(sessionTitle), branch,
                       sessionId, projectPath);
}

void NotificationService::notifySessionStale(const QString& projectName, const QString& sessionTitle,
                                             const std::optional<QString>& branch, const QString& sessionId,
                                             const QString& projectPath) {
    notifySessionEvent(NotificationType::sessionStale, projectName, sessionTitle, branch, sessionId,
                       projectPath);
}

void NotificationService::notifySessionEvent(NotificationType type, const QString& projectName,
                                             const QString& body, const std::optional<QString>& branch,
                                             const QString& sessionId, const QString& projectPath) {
    const SessionKind* kind = sessionKind(type);
    if (!kind || !m_center)
        return;
    // Only a stored "none" silences the kind entirely; an unknown stored text does not.
    const QVariant stored = Preferences().value(soundKey(type));
    if (stored.typeId() == QMetaType::QString && stored.toString() == rawValue(NotificationSound::none))
        return;

    NotificationRequest request;
    request.identifier = QString::fromLatin1(kind->identifierPrefix) + sessionId;
    request.content.title = QString::fromLatin1(kind->title);
    request.content.subtitle = subtitleFor(projectName, branch);
    request.content.body = body;
    request.content.categoryIdentifier = QString::fromLatin1(kSessionEventCategory);
    request.content.userInfo = {{QStringLiteral("sessionId"), sessionId},
                                {QStringLiteral("projectPath"), projectPath}};
    m_center->add(request);

    if (m_soundPlayer && m_soundPlayer->soundEnabled())
        m_soundPlayer->playSound(soundForType(type));
}

NotificationRequest NotificationService::reminderRequest(const ReminderTarget& target,
                                                         const QString& body) const {
    NotificationRequest request;
    request.content.title = QStringLiteral("Reminder");
    request.content.subtitle = target.subtitle();
    request.content.body = body;
    request.content.categoryIdentifier =
        QString::fromLatin1(target.session() ? kSessionEventCategory : kIssueReminderCategory);
    request.content.userInfo = target.notificationUserInfo();
    return request;
}

QString NotificationService::reminderIdentifier(const ReminderTarget& target) {
    double stamp = double(m_center->now().toMSecsSinceEpoch()) / 1000.0;
    // Two reminders for one target in the same instant still get identifiers of their own.
    if (stamp <= m_lastReminderStamp)
        stamp = std::nextafter(m_lastReminderStamp, INFINITY);
    m_lastReminderStamp = stamp;
    return QStringLiteral("reminder-") + target.id() + QLatin1Char('-') + timeStampText(stamp);
}

void NotificationService::scheduleReminder(const ReminderTarget& target) {
    if (!m_center)
        return;
    NotificationRequest request = reminderRequest(target, target.title());
    const QDateTime now = m_center->now();
    request.fireDate = now.addSecs(snoozeSeconds(currentSnoozeDuration()));
    request.identifier = reminderIdentifier(target);
    m_center->add(request);
}

void NotificationService::scheduleReminderAt(const ReminderTarget& target, const QDateTime& date,
                                             const std::optional<QString>& note) {
    if (!m_center)
        return;
    NotificationRequest request = reminderRequest(target, note && !note->isEmpty() ? *note : target.title());
    // The date's minute in the local calendar and time zone; the seconds are dropped.
    const QDateTime local = date.toLocalTime();
    request.fireDate =
        QDateTime(local.date(), QTime(local.time().hour(), local.time().minute()), Qt::LocalTime);
    request.identifier = reminderIdentifier(target);
    m_center->add(request);
}

} // namespace quorvel
