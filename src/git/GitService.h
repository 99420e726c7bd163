#pragma once

#include "git/AheadBehind.h"
#include "git/MergeError.h"
#include "model/BranchDiffSummary.h"
#include "system/ShellError.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorvel {

// The git operations of the app, without state. Every git command runs as an argument list in the
// given working copy (see GitCommand.h): a branch, reference, path or message from outside is
// always one argument that git cannot read as an option or a path.
//
// Queries never throw: a failing command gives the neutral result named on each. Actions throw
// ShellError (and the merge MergeError). All asynchronous operations are entered on the main
// thread and leave it free while git runs.
namespace GitService {

using AheadBehind = quorvel::AheadBehind;

struct WorktreeEntry {
    QString name;
    QString path;

    bool operator==(const WorktreeEntry&) const = default;
};

// --- Queries ---

// Changed, staged, untracked or conflicting paths, each counted once; 0 on failure.
QCoro::Task<qint64> changedFileCount(QString directory);
// The folder most changed paths lie in (see gitparse::mostChangedDirectory); none on failure.
QCoro::Task<std::optional<QString>> mostChangedDirectory(QString directory);
// "<short hash> <subject>" of the last `count` commits, newest first; empty on failure.
QCoro::Task<QStringList> recentCommits(QString directory, int count);
// Every "#<number>" mentioned in the last `count` commit subjects; empty on failure.
QCoro::Task<QSet<qint64>> issueNumbersInRecentCommits(QString directory, int count);
// True when anything is changed, staged or untracked; false on failure.
QCoro::Task<bool> hasUncommittedChanges(QString directory);
// Local branches, most recent commit first, at most `limit`; empty on failure.
QCoro::Task<QStringList> localBranches(QString directory, int limit);
// Branches of "origin" without the "origin/" prefix and without HEAD, most recent first.
QCoro::Task<QStringList> remoteBranches(QString directory, int limit);
// The URL of `remote`, trimmed; none on failure.
QCoro::Task<std::optional<QString>> remoteURL(QString directory, QString remote);
// The remote's default branch, whole ("release/2.0"); none when origin/HEAD is not set.
QCoro::Task<std::optional<QString>> defaultBranch(QString directory);
// The checked-out branch ("HEAD" when detached); none on failure.
QCoro::Task<std::optional<QString>> currentBranch(QString directory);
// Folders under "<projectPath>/.claude/worktrees", in the order the file system lists them.
// Synchronous, runs no git, safe on any thread.
QList<WorktreeEntry> listWorktrees(const QString& projectPath);
// Counts against the upstream branch; none without an upstream or on failure.
QCoro::Task<std::optional<AheadBehind>> aheadBehind(QString directory);
// True when `reference` names a commit.
QCoro::Task<bool> verifyRef(QString reference, QString directory);

// --- Actions (throw ShellError) ---

QCoro::Task<void> createBranch(QString branchName, QString directory);
// Creates `branchName` at `startPoint` (a branch or commit), not tracking it, and switches to it.
QCoro::Task<void> createBranchFrom(QString branchName, QString startPoint, QString directory);
// Switches to a branch; a name that exists only on origin gets a local tracking branch.
QCoro::Task<void> checkoutBranch(QString branchName, QString directory);
QCoro::Task<void> fetchBranch(QString branchName, QString directory);
// "git fetch": the remotes' branches as git is configured to fetch them.
QCoro::Task<void> fetch(QString directory);
// "git pull" of the current branch's upstream. A merge commit takes git's message, never an editor.
QCoro::Task<void> pull(QString directory);
QCoro::Task<void> pushSettingUpstream(QString branchName, QString directory);
// "git push"; a branch without upstream is pushed to origin with upstream tracking.
QCoro::Task<void> pushCurrentBranch(QString directory);
// Stages everything (untracked files too), commits with `message`, pushes. With nothing staged
// it pushes the commits origin lacks (a retry after a failed push); with nothing to commit and
// nothing to push it fails with git's "nothing to commit".
QCoro::Task<void> commitAndPush(QString message, QString directory);
// Merges origin's default branch (else "main") into the current branch. Throws MergeError
// before anything is fetched when on the default branch or with uncommitted changes, and when
// the merge stops on conflicts (left in progress for the user).
QCoro::Task<void> mergeDefaultBranch(QString directory);

// --- Diff summary ---

// Files and line totals of "<base>...<branch>" plus the uncommitted changes (untracked files'
// lines counted as additions). None only when the branch diff cannot be listed.
QCoro::Task<std::optional<BranchDiffSummary>> branchDiffSummary(QString branch, QString base,
                                                                QString directory);
// One entry per changed, staged or untracked path; empty on failure.
QCoro::Task<QList<BranchDiffSummary::FileChange>> uncommittedFileChanges(QString directory);

} // namespace GitService

// The proposed commit message for the working copy in `directory` (never fails).
QCoro::Task<QString> generateCommitMessage(QString directory, std::optional<qint64> issueNumber);

} // namespace quorvel
