#pragma once

#include "model/AgentSession.h"
#include "model/Project.h"
#include "terminal/TerminalLaunchSpec.h"
#include "views/board/BoardLookups.h"

#include <QString>

#include <optional>

namespace quorvel {

// What the session pane shows, worked out from the board's state alone.
struct SessionPaneChoice {
    enum class Kind {
        // A terminal that starts a new agent session (a pending launch, or a new session being set
        // up for the selected folder).
        newSessionTerminal,
        // The selected session's terminal, resuming it.
        selectedSession,
        // No monitored project at all: the invitation to open a directory.
        noProjects,
        // Nothing chosen yet.
        selectSession,
    };

    Kind kind = Kind::selectSession;
    // For a new-session terminal: the key it is cached under ("" leaves the host empty) and what
    // it runs. For the selected session: the session and its project.
    QString terminalKey;
    TerminalLaunchSpec launchSpec;
    std::optional<AgentSession> session;
    std::optional<Project> project;

    // What the pane needs besides the selection.
    struct Inputs {
        BoardSelection selection;
        std::optional<QString> selectedWorkspacePath;
        std::optional<QString> activeTerminalKey;
        std::optional<QString> pendingWorktreeLaunchName;
        bool skipPermissions = false;
        Provider providerFilter = Provider::claude;
    };

    static SessionPaneChoice choose(const Inputs& inputs);
};

} // namespace quorvel
