#pragma once

#include "git/AheadBehind.h"
#include "model/AgentSession.h"
#include "model/BranchDiffSummary.h"
#include "model/GitHubPR.h"
#include "model/Project.h"
#include "model/ProjectLink.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the git toolbar shows and proposes, as plain functions of its inputs.
namespace quorvel::gittoolbar {

// The folder a git action runs in: the session's working directory, else the project's folder,
// else "" (which git refuses to run in).
QString workingDirectory(const std::optional<Project>& project, const std::optional<AgentSession>& session);

// Tooltips of the pull and push buttons: "Pull from remote (2 commits behind)", "Push to remote".
QString pullHelpText(const std::optional<AheadBehind>& counts);
QString pushHelpText(const std::optional<AheadBehind>& counts);

// A pull-request title from a branch name: "feat/42-fix-login-page" gives "Fix Login Page".
QString prTitleFromBranch(const QString& branch);
// The project's link already has a pull request, or an open one comes from the link's branch.
bool hasExistingPullRequest(const std::optional<ProjectLink>& link, const QList<GitHubPR>& openPRs);
// "owner/name" split in two; none for any other shape.
std::optional<std::pair<QString, QString>> ownerAndRepo(const std::optional<QString>& repoFullName);
// The branch as the merge texts name it: every "origin/" removed.
QString mergeBranchName(const QString& detected);

// The file list of a diff popover: the first `maxVisible` files and how many are left out.
struct FileListCap {
    QList<BranchDiffSummary::FileChange> shown;
    qsizetype leftOut = 0;
};
FileListCap capFileList(const QList<BranchDiffSummary::FileChange>& files, int maxVisible);
// "A", "M", "D", "R".
QString statusLetter(BranchDiffSummary::FileChange::Status status);
// The last component of a path ("src/app/main.cpp" gives "main.cpp").
QString fileName(const QString& path);

// The branch picker's lists.
// The local list as shown: the loaded names, with the current branch in front when missing.
QStringList localBranchList(const QStringList& loaded, const std::optional<QString>& currentBranch);
// Names containing the trimmed query (case- and diacritic-insensitive), in their order.
QStringList filterBranches(const QStringList& names, const QString& query);
// A new branch name can be created: not blank, and not exactly a local branch's name.
bool canCreateBranch(const QString& name, const QStringList& localBranches);

} // namespace quorvel::gittoolbar
