#pragma once

#include "model/Provider.h"
#include "views/settings/SettingsForm.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace quorvel {

class AnalyticsClient;
class MenuBarViewModel;

// The "General" settings: providers, where resumed sessions open, the toolbar's tools and run
// tool, file access, approval skipping, the git sheets' skip flags, launch at login and a new run
// of the setup. Each control writes through the coordinator or the preferences at once.
class GeneralSettingsPane : public SettingsForm {
    Q_OBJECT
public:
    using OpenWindow = std::function<void(const QString& id)>;

    // `analytics` none: the app's client.
    GeneralSettingsPane(MenuBarViewModel* coordinator, OpenWindow openWindow,
                        AnalyticsClient* analytics = nullptr, QWidget* parent = nullptr);

    // The program the autostart entry starts (the running one unless a test says otherwise).
    void setLaunchProgram(const QString& program) { m_launchProgram = program; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Tool { build, git };

    void buildProviderSection();
    void buildToolsSection();
    void buildFileAccessSection();
    void buildWorkflowSection();
    void chooseTool(Tool tool);
    void applyToolChoice(Tool tool, const QString& path);
    void setLaunchAtLogin(bool enabled);
    void runSetupAgain();
    void updateTools();
    void updateWorkflowFlags();

    MenuBarViewModel* m_coordinator;
    OpenWindow m_openWindow;
    AnalyticsClient* m_analytics;
    QString m_launchProgram;
    ProviderMode m_shownMode;
    QComboBox* m_providers = nullptr;
    QCheckBox* m_resumeInBoard = nullptr;
    QLabel* m_buildToolName = nullptr;
    QPushButton* m_resetBuildTool = nullptr;
    QLabel* m_gitToolName = nullptr;
    QPushButton* m_resetGitTool = nullptr;
    QComboBox* m_runTool = nullptr;
    QCheckBox* m_skipPermissions = nullptr;
    QList<QPair<QCheckBox*, QString>> m_workflowFlags;
    QCheckBox* m_launchAtLogin = nullptr;
};

} // namespace quorvel
