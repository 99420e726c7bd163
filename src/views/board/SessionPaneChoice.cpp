#include "views/board/SessionPaneChoice.h"

#include "model/SessionKey.h"

namespace quorvel {

namespace {

// The key a new-session terminal is cached under: the launch key, else the active terminal key,
// else the selection key (its bare identifier when it parses as a session key), else "".
QString newSessionTerminalKey(const SessionPaneChoice::Inputs& inputs) {
    const BoardSelection& selection = inputs.selection;
    if (selection.pendingSession)
        return selection.pendingSession->id;
    if (inputs.activeTerminalKey)
        return *inputs.activeTerminalKey;
    std::optional<QString> key = selection.primarySelectedSessionKey;
    if (!key && !selection.selectedSessionIDs.isEmpty())
        key = *selection.selectedSessionIDs.cbegin();
    if (!key)
        return QString();
    if (const auto parsed = parseSessionKey(*key))
        return parsed->sessionId;
    return *key;
}

SessionPaneChoice newSessionTerminal(const SessionPaneChoice::Inputs& inputs, const QString& folder) {
    SessionPaneChoice choice;
    choice.kind = SessionPaneChoice::Kind::newSessionTerminal;
    const Project project = inputs.selection.projectForSelectedPath(folder, std::nullopt);
    choice.project = project;
    choice.terminalKey = newSessionTerminalKey(inputs);
    choice.launchSpec.projectPath = inputs.selectedWorkspacePath.value_or(project.path);
    choice.launchSpec.mode =
        TerminalLaunchMode::newSession(inputs.pendingWorktreeLaunchName, choice.terminalKey);
    choice.launchSpec.skipPermissions = inputs.skipPermissions;
    // A launch already under way keeps the agent it was started with (a worktree is always Claude
    // Code's): switching the sidebar's provider meanwhile must not restart it as the other agent.
    choice.launchSpec.provider =
        inputs.selection.pendingSession ? inputs.selection.pendingSession->provider : inputs.providerFilter;
    return choice;
}

} // namespace

SessionPaneChoice SessionPaneChoice::choose(const Inputs& inputs) {
    const BoardSelection& selection = inputs.selection;
    if (selection.pendingSession)
        return newSessionTerminal(inputs, selection.pendingSession->projectPath);
    if (selection.isNewSession && selection.selectedProjectPath)
        return newSessionTerminal(inputs, *selection.selectedProjectPath);
    if (const std::optional<AgentSession> session = selection.selectedSession()) {
        SessionPaneChoice choice;
        choice.kind = Kind::selectedSession;
        choice.session = session;
        choice.project = selection.selectedSessionProject();
        choice.terminalKey = sessionKey(*session);
        choice.launchSpec = TerminalLaunchSpec{session->projectPath, TerminalLaunchMode::resume(session->id),
                                               inputs.skipPermissions, session->provider};
        return choice;
    }
    SessionPaneChoice choice;
    choice.kind = selection.filteredProjects.isEmpty() ? Kind::noProjects : Kind::selectSession;
    return choice;
}

} // namespace quorvel
