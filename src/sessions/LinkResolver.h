#pragma once

#include "model/GitHubIssue.h"
#include "model/GitHubPR.h"
#include "model/ProjectLink.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorvel {

// Ties a working copy to GitHub: the issue its branch is about, that branch's pull request, and
// the branch name for work on an issue. No state.
namespace LinkResolver {

// The branch of the working copy at `projectPath`, the issue it is about (from the branch name,
// else from "#<number>" in the last 10 commit subjects; the first issue of the list in list order)
// and the pull request whose head is that branch. Never fails: what cannot be found stays empty.
QCoro::Task<ProjectLink> resolveCurrentBranch(QString projectPath, QList<GitHubIssue> issues,
                                              QList<GitHubPR> pullRequests);
// The same, under the name the board's callers use.
QCoro::Task<ProjectLink> resolveLink(QString projectPath, QList<GitHubIssue> issues,
                                     QList<GitHubPR> pullRequests);

// The issue number a branch name carries: "issue-<n>", else "GH-<n>", else digits at the start
// or after "/" or "-" that end the name or are followed by "-".
std::optional<qint64> issueNumberFromBranch(const QString& branch);

// "feat/<number>-<slug of the title>", the slug at most 40 characters of a-z, 0-9 and "-".
QString branchNameForIssue(const GitHubIssue& issue);

} // namespace LinkResolver

} // namespace quorvel
