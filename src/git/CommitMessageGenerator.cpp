#include "git/GitService.h"
#include "model/CommitMessage.h"

namespace quorvel {

QCoro::Task<QString> generateCommitMessage(QString directory, std::optional<qint64> issueNumber) {
    const qint64 fileCount = co_await GitService::changedFileCount(directory);
    const std::optional<QString> folder = co_await GitService::mostChangedDirectory(directory);
    co_return defaultCommitMessage(issueNumber, changedFilesSummary(fileCount, folder));
}

} // namespace quorvel
