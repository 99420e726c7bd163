#pragma once

#include "model/ProjectIconCatalog.h"
#include "model/Provider.h"
#include "model/RunToolPreset.h"
#include "model/SessionIndicatorStyle.h"

#include <QObject>
#include <QString>

namespace quorvel {

class Preferences;

// The application-wide settings the windows share: each is written to the user defaults on
// every assignment, and observers hear only of changes. Read from the defaults by load().
class AppSettings : public QObject {
    Q_OBJECT
public:
    // Linux defaults of the external tools.
    static constexpr auto kDefaultBuildToolPath = "/usr/bin/code";
    static constexpr auto kDefaultBuildToolName = "VS Code";
    static constexpr auto kDefaultGitToolPath = "/usr/bin/gitk";
    static constexpr auto kDefaultGitToolName = "gitk";

    explicit AppSettings(Preferences* preferences, QObject* parent = nullptr);

    // Takes what the user defaults hold; a setting they do not hold keeps its default.
    void load();

    bool resumeInBoard() const { return m_resumeInBoard; }
    void setResumeInBoard(bool value);
    bool skipPermissions() const { return m_skipPermissions; }
    void setSkipPermissions(bool value);
    ProviderMode providerMode() const { return m_providerMode; }
    void setProviderMode(ProviderMode value);
    Provider providerFilter() const { return m_providerFilter; }
    void setProviderFilter(Provider value);
    SessionIndicatorStyle sessionIndicatorStyle() const { return m_sessionIndicatorStyle; }
    void setSessionIndicatorStyle(SessionIndicatorStyle value);
    ProjectIconStyle projectIconStyle() const { return m_projectIconStyle; }
    void setProjectIconStyle(ProjectIconStyle value);
    bool showProjectIcons() const { return m_showProjectIcons; }
    void setShowProjectIcons(bool value);
    const QString& buildToolPath() const { return m_buildToolPath; }
    void setBuildToolPath(const QString& value);
    const QString& buildToolName() const { return m_buildToolName; }
    void setBuildToolName(const QString& value);
    const QString& gitToolPath() const { return m_gitToolPath; }
    void setGitToolPath(const QString& value);
    const QString& gitToolName() const { return m_gitToolName; }
    void setGitToolName(const QString& value);
    RunToolPreset runToolPreset() const { return m_runToolPreset; }
    void setRunToolPreset(RunToolPreset value);
    bool showExperimentalWorktrees() const { return m_showExperimentalWorktrees; }
    void setShowExperimentalWorktrees(bool value);

signals:
    void resumeInBoardChanged();
    void skipPermissionsChanged();
    void providerModeChanged();
    void providerFilterChanged();
    void sessionIndicatorStyleChanged();
    void projectIconStyleChanged();
    void showProjectIconsChanged();
    void buildToolPathChanged();
    void buildToolNameChanged();
    void gitToolPathChanged();
    void gitToolNameChanged();
    void runToolPresetChanged();
    void showExperimentalWorktreesChanged();
    // One of the two project icon settings was assigned (changed or not): icons are worked out
    // again.
    void projectIconSettingsAssigned();

private:
    template <typename T>
    void assign(T& member, const T& value, void (AppSettings::*changed)(), const char* key,
                const QVariant& stored);

    Preferences* m_preferences;
    bool m_resumeInBoard = true;
    bool m_skipPermissions = false;
    ProviderMode m_providerMode = ProviderMode::claude;
    Provider m_providerFilter = Provider::claude;
    SessionIndicatorStyle m_sessionIndicatorStyle = SessionIndicatorStyle::rails;
    ProjectIconStyle m_projectIconStyle = ProjectIconStyle::classic;
    bool m_showProjectIcons = true;
    QString m_buildToolPath = QString::fromLatin1(kDefaultBuildToolPath);
    QString m_buildToolName = QString::fromLatin1(kDefaultBuildToolName);
    QString m_gitToolPath = QString::fromLatin1(kDefaultGitToolPath);
    QString m_gitToolName = QString::fromLatin1(kDefaultGitToolName);
    RunToolPreset m_runToolPreset = RunToolPreset::web;
    bool m_showExperimentalWorktrees = false;
};

} // namespace quorvel
