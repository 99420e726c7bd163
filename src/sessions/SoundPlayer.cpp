#include "sessions/SoundPlayer.h"

#include "sessions/CanberraSoundOutput.h"
#include "system/DebugLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <charconv>
#include <cstdio>

namespace quorvel {

namespace {

// The float's shortest text, so 0.3f is stored as 0.3 and not as 0.30000001192092896.
double storedNumber(float value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return QByteArray(buffer, int(end - buffer)).toDouble();
}

} // namespace

SoundPlayer::SoundPlayer(QObject* parent)
    : SoundPlayer(std::make_unique<CanberraSoundOutput>(), defaultSoundsDirectory(), parent) {}

SoundPlayer::SoundPlayer(std::unique_ptr<SoundOutput> output, const QString& soundsDirectory, QObject* parent)
    : QObject(parent)
    , m_output(std::move(output))
    , m_soundsDirectory(soundsDirectory) {
    loadStoredValues();
}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::loadStoredValues() {
    // Only keys that exist are read, and written back through the setters.
    if (m_preferences.contains(QLatin1String(kNotificationVolumeKey)))
        setVolume(float(m_preferences.number(QLatin1String(kNotificationVolumeKey), 1.0)));
    if (m_preferences.contains(QLatin1String(kNotificationSoundEnabledKey)))
        setSoundEnabled(m_preferences.boolean(QLatin1String(kNotificationSoundEnabledKey), true));
}

void SoundPlayer::setVolume(float volume) {
    const bool changed = m_volume != volume;
    m_volume = volume;
    m_preferences.setValue(QLatin1String(kNotificationVolumeKey), storedNumber(volume));
    if (changed)
        emit volumeChanged();
}

void SoundPlayer::setSoundEnabled(bool enabled) {
    const bool changed = m_soundEnabled != enabled;
    m_soundEnabled = enabled;
    m_preferences.setValue(QLatin1String(kNotificationSoundEnabledKey), enabled);
    if (changed)
        emit soundEnabledChanged();
}

void SoundPlayer::playSound(NotificationSound sound) {
    if (!m_soundEnabled || sound == NotificationSound::none)
        return;

    if (const auto resource = resourceName(sound)) {
        const QString fileName = *resource + QLatin1Char('.') + soundFileExtension();
        const QString path = QDir(m_soundsDirectory).filePath(fileName);
        if (!QFileInfo(path).isFile()) {
            printDebugLine(QStringLiteral("[SoundPlayer] Sound file not found: ") + fileName);
            return;
        }
        const SoundOutput::Result result = m_output->playFile(path, m_volume);
        if (!result.started) {
            printDebugLine(QStringLiteral("[SoundPlayer] Failed to play ") + *resource +
                           QStringLiteral(": ") + result.error);
            return;
        }
        m_activePlayer = result.id;
        return;
    }

    const QString name = systemSoundName(sound).value_or(rawValue(sound));
    const auto eventId = themeEventId(sound);
    if (!eventId) {
        printDebugLine(QStringLiteral("[SoundPlayer] System sound not found: ") + name);
        return;
    }
    const SoundOutput::Result result = m_output->playThemeSound(*eventId, m_volume);
    if (!result.started) {
        printDebugLine(result.notFound ? QStringLiteral("[SoundPlayer] System sound not found: ") + name
                                       : QStringLiteral("[SoundPlayer] Failed to play ") + name +
                                             QStringLiteral(": ") + result.error);
        return;
    }
    m_activeSystemSound = result.id;
}

QString SoundPlayer::defaultSoundsDirectory() {
    const QString besideApp =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quorvel/sounds");
    if (QFileInfo(besideApp).isDir())
        return QDir::cleanPath(besideApp);
    const QString installed =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("quorvel/sounds"),
                               QStandardPaths::LocateDirectory);
    return installed.isEmpty() ? QDir::cleanPath(besideApp) : installed;
}

std::optional<QString> SoundPlayer::resourceName(NotificationSound sound) {
    switch (sound) {
    case NotificationSound::taskComplete:
        return QStringLiteral("task-complete");
    case NotificationSound::question:
        return QStringLiteral("question");
    case NotificationSound::error:
        return QStringLiteral("error");
    case NotificationSound::planReady:
        return QStringLiteral("plan-ready");
    case NotificationSound::reviewComplete:
        return QStringLiteral("review-complete");
    default:
        return std::nullopt;
    }
}

std::optional<QString> SoundPlayer::themeEventId(NotificationSound sound) {
    switch (sound) {
    case NotificationSound::basso:
        return QStringLiteral("dialog-error");
    case NotificationSound::blow:
        return QStringLiteral("service-logout");
    case NotificationSound::bottle:
        return QStringLiteral("message-new-instant");
    case NotificationSound::frog:
        return QStringLiteral("dialog-warning");
    case NotificationSound::funk:
        return QStringLiteral("suspend-error");
    case NotificationSound::glass:
        return QStringLiteral("complete");
    case NotificationSound::hero:
        return QStringLiteral("service-login");
    case NotificationSound::morse:
        return QStringLiteral("message");
    case NotificationSound::ping:
        return QStringLiteral("bell");
    case NotificationSound::pop:
        return QStringLiteral("device-added");
    case NotificationSound::purr:
        return QStringLiteral("power-plug");
    case NotificationSound::sosumi:
        return QStringLiteral("dialog-information");
    case NotificationSound::submarine:
        return QStringLiteral("window-question");
    case NotificationSound::tink:
        return QStringLiteral("audio-volume-change");
    default:
        return std::nullopt;
    }
}

} // namespace quorvel
