#pragma once

#include "model/AgentSession.h"
#include "model/RunToolPreset.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorvel {

class AppSettings;

// Starts what runs outside the app: agent sessions resumed or begun in a terminal window,
// projects run by the chosen preset, the build tool and the git client, web pages. Reads the
// settings it launches with; holds the last launch failure for the views to show and clear.
class ExternalLauncher : public QObject {
    Q_OBJECT
public:
    explicit ExternalLauncher(AppSettings* settings, QObject* parent = nullptr);

    // Why running a project failed; the views show it and clear it.
    const std::optional<QString>& runError() const { return m_runError; }
    void setRunError(const std::optional<QString>& message);
    // Why opening an external tool failed (a missing or unstartable application); the views
    // show it and clear it.
    const std::optional<QString>& toolLaunchError() const { return m_toolLaunchError; }
    void setToolLaunchError(const std::optional<QString>& message);

    // ---- sessions ----
    // Resumes `session` in a new terminal window unless its agent process still runs (a running
    // terminal window cannot be brought to the front from here).
    QCoro::Task<void> resumeInTerminal(AgentSession session);
    QCoro::Task<bool> isSessionProcessRunning(QString sessionId);
    // Writes the resume script and opens it in a terminal window; the error text when it fails.
    std::optional<QString> launchResumeCommandFile(const AgentSession& session);
    // Starts a new agent session in a new worktree in a terminal window; the error text when the
    // name is refused or the launch fails (nothing at all for an empty name).
    std::optional<QString> launchWorktreeSession(const QString& worktreeName, const QString& projectPath);

    // ---- run presets ----
    void runProject(const QString& folder);
    // Opens a terminal window that runs `command` in `folder`; the error text when it fails.
    std::optional<QString> runInTerminal(const QString& command, const QString& folder);
    void runInXcode(const QString& folder);
    static QString runCommand(RunToolPreset preset);
    static QString runPresetLabel(RunToolPreset preset);

    // ---- tools and pages ----
    void openProjectInBuildTool(const QString& folder);
    void openInGitTool(const QString& folder);
    // Opens web addresses only (https, or http to this machine).
    bool openURLString(const QString& text);

signals:
    void runErrorChanged();
    void toolLaunchErrorChanged();

private:
    std::optional<QString> launchTool(const QString& applicationPath, const QString& toolName,
                                      const QString& folder);

    AppSettings* m_settings;
    std::optional<QString> m_runError;
    std::optional<QString> m_toolLaunchError;
};

} // namespace quorvel
