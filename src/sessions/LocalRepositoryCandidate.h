#pragma once

#include "model/MonitoredRepo.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorvel {

// The host name of GitHub's web site, as remotes and normalised remotes name it.
inline constexpr auto kGitHubHost = "github.com";

// What a folder on disk tells about the GitHub repository it may be a working copy of.
struct LocalRepositoryCandidate {
    QString localPath;
    QString owner;
    QString name;
    QString remoteURL;
    QString normalizedRemote;
    QString defaultBranch;
    std::optional<QString> validationError;

    bool operator==(const LocalRepositoryCandidate&) const = default;

    // The linked repository made from this folder, stamped now, marked "detectedFromLocal".
    MonitoredRepo toMonitoredRepo() const;
};

struct GitHubRemote {
    QString owner;
    QString name;
    QString normalizedRemote; // "github.com/<owner>/<name>", lower case

    bool operator==(const GitHubRemote&) const = default;
};

// A remote of a repository on GitHub: "git@github.com:<owner>/<name>", "ssh://git@github.com/…",
// or "https://" / "http://" with an optional "www." (and an optional "git@" user); a final ".git"
// is dropped. The whole text must be such an address: another host, another user, or anything
// after the repository name gives none.
std::optional<GitHubRemote> parseGitHubRemote(const QString& remote);

inline constexpr auto kNoOriginMessage = "No git remote named origin found.";
inline constexpr auto kNotGitHubMessage = "Origin is not a GitHub repository URL.";

// Reads the folder's "origin" remote and default branch with git; never fails.
QCoro::Task<LocalRepositoryCandidate> resolveLocalRepository(QString folderPath);

} // namespace quorvel
