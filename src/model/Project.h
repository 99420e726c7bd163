#pragma once

#include "model/AgentSession.h"
#include "model/Provider.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// One checkout of a project: the main checkout (id "main") or a git worktree.
struct Workspace {
    QString id;
    QString name;
    QString path;
    bool isMain = false;
    std::optional<QString> currentBranch;
    QList<AgentSession> sessions;

    bool operator==(const Workspace&) const = default;

    bool hasRunningSession() const;
};

size_t qHash(const Workspace& workspace, size_t seed = 0) noexcept;

// The sessions of one repository directory and its checkouts.
struct Project {
    QString id;
    QString path;
    QList<AgentSession> sessions;
    QList<Workspace> workspaces;

    // The path is left out: a project is the same while its identity and contents are.
    bool operator==(const Project& other) const {
        return id == other.id && sessions == other.sessions && workspaces == other.workspaces;
    }

    // The project narrowed to one agent's sessions, or none when its own list keeps none. Every
    // workspace stays, also one left without sessions.
    std::optional<Project> filteredByProvider(Provider provider) const;
};

} // namespace quorvel
