#pragma once

#include "views/settings/SettingsForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace quorvel {

class EmbeddedTerminalManager;
class HooksManager;
class MenuBarViewModel;
class SessionMonitor;

// The "Sessions" settings: how far back sessions are listed, how states and projects are drawn,
// when a session counts as stale, the embedded terminals' scrollback (applied to live terminals
// at once) and the agents' tracking hooks.
class SessionsSettingsPane : public SettingsForm {
    Q_OBJECT
public:
    // `terminals` none: the coordinator's.
    explicit SessionsSettingsPane(MenuBarViewModel* coordinator, EmbeddedTerminalManager* terminals = nullptr,
                                  QWidget* parent = nullptr);

private:
    void buildDisplaySection();
    void buildDetectionSection();
    void buildTerminalSection();
    void buildTrackingSection();
    void updateIconRows();
    void updateTracking();
    void pressTrackingButton();

    MenuBarViewModel* m_coordinator;
    SessionMonitor* m_monitor;
    HooksManager* m_hooks;
    EmbeddedTerminalManager* m_terminals;
    QComboBox* m_recency = nullptr;
    QComboBox* m_indicator = nullptr;
    QCheckBox* m_showIcons = nullptr;
    QWidget* m_iconStyleRow = nullptr;
    QComboBox* m_iconStyle = nullptr;
    QLabel* m_preview = nullptr;
    QSlider* m_staleness = nullptr;
    QLabel* m_stalenessValue = nullptr;
    QComboBox* m_scrollback = nullptr;
    QWidget* m_claudeStatus = nullptr;
    QWidget* m_codexStatus = nullptr;
    QPushButton* m_trackingButton = nullptr;
    QWidget* m_trackingError = nullptr;
    QLabel* m_trackingErrorText = nullptr;
    SettingsSection* m_trackingSection = nullptr;
    QWidget* m_trackingStatusHolder = nullptr;
};

} // namespace quorvel
