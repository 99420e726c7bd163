#pragma once

#include "model/NotificationSound.h"
#include "model/SettingsKeys.h"
#include "sessions/SoundOutput.h"
#include "system/Preferences.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace quorvel {

// Plays the sound of a notification: one of the app's five own sounds (files shipped with the
// app under share/quorvel/sounds) or a named system sound of the freedesktop sound theme. Owns
// the two sound preferences. Main thread only; playing never waits for the sound.
class SoundPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(float volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool soundEnabled READ soundEnabled WRITE setSoundEnabled NOTIFY soundEnabledChanged)

public:
    // Plays through libcanberra, from the installed sounds folder.
    explicit SoundPlayer(QObject* parent = nullptr);
    SoundPlayer(std::unique_ptr<SoundOutput> output, const QString& soundsDirectory,
                QObject* parent = nullptr);
    ~SoundPlayer() override;

    float volume() const { return m_volume; }
    // Stores the value on every assignment; observers hear only of a change.
    void setVolume(float volume);
    bool soundEnabled() const { return m_soundEnabled; }
    void setSoundEnabled(bool enabled);

    // Starts the sound and returns; problems are written as one line to standard output.
    void playSound(NotificationSound sound);

    // The last own sound and the last system sound started (ids of the output), if any.
    std::optional<quint32> activePlayer() const { return m_activePlayer; }
    std::optional<quint32> activeSystemSound() const { return m_activeSystemSound; }

    QString soundsDirectory() const { return m_soundsDirectory; }
    // The shipped sounds folder: next to the executable (../share/quorvel/sounds), else in the
    // XDG data folders.
    static QString defaultSoundsDirectory();
    // "task-complete", "question", "error", "plan-ready", "review-complete"; none for other sounds.
    static std::optional<QString> resourceName(NotificationSound sound);
    static QString soundFileExtension() { return QStringLiteral("wav"); }
    // The freedesktop sound-theme event standing in for each of the fourteen system sounds.
    static std::optional<QString> themeEventId(NotificationSound sound);

signals:
    void volumeChanged();
    void soundEnabledChanged();

private:
    void loadStoredValues();

    Preferences m_preferences;
    std::unique_ptr<SoundOutput> m_output;
    QString m_soundsDirectory;
    float m_volume = 1.0f;
    bool m_soundEnabled = true;
    std::optional<quint32> m_activePlayer;
    std::optional<quint32> m_activeSystemSound;
};

} // namespace quorvel
