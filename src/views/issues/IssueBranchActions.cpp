#include "views/issues/IssueBranchActions.h"

#include "git/GitService.h"
#include "views/common/ErrorDescription.h"

#include <cstdio>

namespace quorvel {

QCoro::Task<bool> checkoutUnlessOn(QString branch, QString directory) {
    // A failing query (not a repository yet, a broken HEAD) still tries the checkout.
    const std::optional<QString> current = co_await GitService::currentBranch(directory);
    if (current && current->trimmed() == branch)
        co_return false;
    co_await GitService::checkoutBranch(branch, directory);
    co_return true;
}

QCoro::Task<void> switchToIssueBranch(QString branch, QString directory,
                                      std::function<void(const QString& branch)> onBranchChanged) {
    co_await checkoutUnlessOn(branch, directory);
    if (onBranchChanged)
        onBranchChanged(branch);
}

QCoro::Task<void> switchToIssueBranchLeniently(QString branch, QString directory,
                                               std::function<void(const QString& branch)> onBranchChanged) {
    bool switched = false;
    try {
        switched = co_await checkoutUnlessOn(branch, directory);
    } catch (...) {
        std::printf("[Inspector] Failed to switch branch: %s\n",
                    qPrintable(errorDescription(std::current_exception())));
        std::fflush(stdout);
        co_return;
    }
    if (switched && onBranchChanged)
        onBranchChanged(branch);
}

} // namespace quorvel
