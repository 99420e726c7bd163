#include "git/GitStatusWatcher.h"

#include "git/GitFolderWatcher.h"
#include "git/GitService.h"
#include "system/StartTask.h"

namespace quorvel {

GitStatusWatcher::GitStatusWatcher(QObject* parent)
    : QObject(parent) {}

GitStatusWatcher::~GitStatusWatcher() = default;

void GitStatusWatcher::start() {
    m_active = true;
    m_ran = false;
}

void GitStatusWatcher::stop() {
    m_active = false;
    if (m_folderWatcher)
        m_folderWatcher->stop();
}

void GitStatusWatcher::update(const GitIdentity& identity, const std::optional<QString>& watchDirectory) {
    if (!m_active)
        return;
    if (m_ran && identity == m_identity)
        return;
    m_ran = true;
    m_identity = identity;
    m_watchDirectory = watchDirectory;
    requestRefresh();
    startWatching(watchDirectory);
}

void GitStatusWatcher::startWatching(const std::optional<QString>& directory) {
    if (m_folderWatcher)
        m_folderWatcher->stop();
    if (!directory)
        return; // the stopped watcher stays until the next one replaces it
    delete m_folderWatcher;
    m_folderWatcher = new GitFolderWatcher(
        *directory, kLatencySeconds,
        [this] {
            requestRefresh();
            emit folderChanged();
        },
        this);
    // Finding git's folders takes a git run: what changed before the watches were in place (a
    // fetch already under way) is only seen by reading the status once more.
    connect(m_folderWatcher, &GitFolderWatcher::ready, this, &GitStatusWatcher::requestRefresh);
}

void GitStatusWatcher::requestRefresh() {
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    startTask(this, "read the git status", refresh(m_identity));
}

void GitStatusWatcher::setStatus(const std::optional<BranchDiffSummary>& diff,
                                 const std::optional<AheadBehind>& counts) {
    m_diffSummary = diff;
    m_aheadBehind = counts;
    emit statusChanged();
}

QCoro::Task<void> GitStatusWatcher::refresh(GitIdentity identity) {
    QPointer<GitStatusWatcher> self(this);
    if (identity.branch.isEmpty() || identity.workingDirectory.isEmpty()) {
        setStatus(std::nullopt, std::nullopt);
        emit refreshFinished();
        co_return;
    }
    m_refreshing = true;
    const QString directory = identity.workingDirectory;
    const QString branch = identity.branch;
    std::optional<QString> base = co_await GitService::defaultBranch(directory);
    if (!self)
        co_return;
    if (!base) {
        const QString originMain = QStringLiteral("origin/main");
        const bool hasOriginMain = co_await GitService::verifyRef(originMain, directory);
        if (!self)
            co_return;
        base = hasOriginMain ? originMain : QStringLiteral("main");
    }
    const QString baseBranch = *base;
    // Both queries run at once.
    auto diffTask = GitService::branchDiffSummary(branch, baseBranch, directory);
    auto countsTask = GitService::aheadBehind(directory);
    const std::optional<BranchDiffSummary> diff = co_await std::move(diffTask);
    const std::optional<AheadBehind> counts = co_await std::move(countsTask);
    if (!self)
        co_return;
    m_refreshing = false;
    // The board moved on while git ran: this result describes another working copy.
    if (identity == m_identity)
        setStatus(diff, counts);
    emit refreshFinished();
    if (m_refreshAgain) {
        m_refreshAgain = false;
        startTask(this, "read the git status", refresh(m_identity));
    }
}

} // namespace quorvel
