#pragma once

#include "git/AheadBehind.h"
#include "git/GitIdentity.h"
#include "model/BranchDiffSummary.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorvel {

class GitFolderWatcher;

// The board's git status: the diff of the working copy behind the selected session against its
// base branch (with its uncommitted changes) and the counts ahead of and behind its upstream.
// Recomputed when the git identity (working folder and branch) changes and whenever git's folder
// for the working copy changes (a commit in the terminal, a checkout, a fetch), one second after
// the burst. Nothing runs while the working copy is idle. A result for an identity that is no
// longer current is dropped, and refreshes of one identity never overlap: one asked for while
// another runs follows it. Main thread only.
class GitStatusWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr double kLatencySeconds = 1.0;

    explicit GitStatusWatcher(QObject* parent = nullptr);
    ~GitStatusWatcher() override;

    // The board's current identity and the folder to watch (none without an active project).
    // A changed identity, or the first call after start(), refreshes and then watches.
    void update(const GitIdentity& identity, const std::optional<QString>& watchDirectory);
    // The board is shown: the next update() runs the refresh and starts watching.
    void start();
    // The board is hidden: the watch stops.
    void stop();

    const std::optional<BranchDiffSummary>& diffSummary() const { return m_diffSummary; }
    const std::optional<AheadBehind>& aheadBehind() const { return m_aheadBehind; }
    const GitIdentity& identity() const { return m_identity; }
    GitFolderWatcher* folderWatcher() const { return m_folderWatcher; }
    bool isRefreshing() const { return m_refreshing; }

signals:
    void statusChanged();
    // One refresh finished (applied or dropped).
    void refreshFinished();
    // git's folder for the watched working copy changed (a commit, a checkout, a fetch).
    void folderChanged();

private:
    void requestRefresh();
    QCoro::Task<void> refresh(GitIdentity identity);
    void startWatching(const std::optional<QString>& directory);
    void setStatus(const std::optional<BranchDiffSummary>& diff, const std::optional<AheadBehind>& counts);

    bool m_active = false;
    bool m_ran = false;
    GitIdentity m_identity;
    std::optional<QString> m_watchDirectory;
    std::optional<BranchDiffSummary> m_diffSummary;
    std::optional<AheadBehind> m_aheadBehind;
    GitFolderWatcher* m_folderWatcher = nullptr;
    bool m_refreshing = false;
    bool m_refreshAgain = false;
};

} // namespace quorvel
