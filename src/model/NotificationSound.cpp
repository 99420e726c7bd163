#include "model/NotificationSound.h"

namespace quorvel {

QString displayName(NotificationSound sound) {
    switch (sound) {
    case NotificationSound::none:
        return QStringLiteral("None");
    case NotificationSound::taskComplete:
        return QStringLiteral("Task Complete");
    case NotificationSound::question:
        return QStringLiteral("Question");
    case NotificationSound::error:
        return QStringLiteral("Error");
    case NotificationSound::planReady:
        return QStringLiteral("Plan Ready");
    case NotificationSound::reviewComplete:
        return QStringLiteral("Review Complete");
    default:
        return *systemSoundName(sound);
    }
}

std::optional<QString> systemSoundName(NotificationSound sound) {
    if (category(sound) != SoundCategory::system)
        return std::nullopt;
    // The system sounds are named by their raw value with a capital first letter.
    QString name = rawValue(sound);
    name[0] = name[0].toUpper();
    return name;
}

SoundCategory category(NotificationSound sound) {
    switch (sound) {
    case NotificationSound::none:
        return SoundCategory::none;
    case NotificationSound::taskComplete:
    case NotificationSound::question:
    case NotificationSound::error:
    case NotificationSound::planReady:
    case NotificationSound::reviewComplete:
        return SoundCategory::custom;
    default:
        return SoundCategory::system;
    }
}

QList<QPair<SoundCategory, QList<NotificationSound>>> groupedByCategory() {
    QList<QPair<SoundCategory, QList<NotificationSound>>> groups;
    for (SoundCategory group : allCases<SoundCategory>()) {
        QList<NotificationSound> sounds;
        for (NotificationSound sound : allCases<NotificationSound>()) {
            if (category(sound) == group)
                sounds.append(sound);
        }
        if (!sounds.isEmpty())
            groups.append({group, sounds});
    }
    return groups;
}

} // namespace quorvel
