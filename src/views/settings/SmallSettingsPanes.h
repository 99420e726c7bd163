#pragma once

#include "views/settings/SettingsForm.h"

#include <QString>

class QLabel;
class QPushButton;

namespace quorvel {

class UpdaterViewModel;

// The "Updates" settings: the app's name and version, checking for updates (or why this build
// cannot) and the two automatic-update choices.
class UpdatesSettingsPane : public SettingsForm {
    Q_OBJECT
public:
    explicit UpdatesSettingsPane(UpdaterViewModel* updater, QWidget* parent = nullptr);

    // "Version 1.2 (34)", with "Unknown" for a part that is not known.
    static QString versionText(const QString& shortVersion, const QString& buildNumber);
    // This build's version and build number.
    static QString buildVersion();
    static QString buildNumber();

private:
    void showState();
    void showLastCheck();

    UpdaterViewModel* m_updater;
    QWidget* m_stateBox = nullptr;
    QPushButton* m_check = nullptr;
    QWidget* m_pageRow = nullptr;
    QPushButton* m_openPage = nullptr;
    QWidget* m_lastCheckedRow = nullptr;
    QLabel* m_lastChecked = nullptr;
};

// The "Feature Requests" settings: the feature-request board of this build, or why there is none.
class FeatureRequestsSettingsPane : public SettingsForm {
    Q_OBJECT
public:
    // `boardUrl` empty: the board of this build (none unless set at build time).
    explicit FeatureRequestsSettingsPane(const QString& boardUrl = {}, QWidget* parent = nullptr);
    static QString buildBoardUrl();
};

// The "Experimental" settings: worktree support, shown off and not available.
class ExperimentalSettingsPane : public SettingsForm {
    Q_OBJECT
public:
    explicit ExperimentalSettingsPane(QWidget* parent = nullptr);
};

} // namespace quorvel
