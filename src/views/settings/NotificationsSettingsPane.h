#pragma once

#include "model/NotificationSound.h"
#include "views/settings/SettingsForm.h"

class QCheckBox;
class QComboBox;
class QSlider;

namespace quorvel {

class MenuBarViewModel;
class SoundPlayer;

// One notification kind and the sound that goes with it; a new choice is stored and played.
class NotificationTypeRow : public QWidget {
    Q_OBJECT
public:
    NotificationTypeRow(NotificationType type, SoundPlayer* soundPlayer, QWidget* parent = nullptr);

    NotificationType type() const { return m_type; }
    QComboBox* picker() const { return m_picker; }
    NotificationSound selectedSound() const;
    // "Session finishes", "Session needs input", …
    static QString label(NotificationType type);

private:
    NotificationType m_type;
    SoundPlayer* m_soundPlayer;
    QComboBox* m_picker;
};

// The "Notifications" settings: a sound per notification kind, sounds on or off, their volume
// and how long "Remind Later" waits.
class NotificationsSettingsPane : public SettingsForm {
    Q_OBJECT
public:
    explicit NotificationsSettingsPane(MenuBarViewModel* coordinator, QWidget* parent = nullptr);

private:
    MenuBarViewModel* m_coordinator;
    QCheckBox* m_soundEnabled = nullptr;
    QWidget* m_volumeRow = nullptr;
    QSlider* m_volume = nullptr;
    QComboBox* m_snooze = nullptr;
};

} // namespace quorvel
