#include "views/common/IssueBranchWork.h"

#include "app/AppSettings.h"
#include "app/MenuBarViewModel.h"
#include "app/QuorvelBoardViewModel.h"
#include "sessions/LinkResolver.h"
#include "views/common/ErrorDescription.h"

namespace quorvel {

QCoro::Task<std::optional<QString>> workOnIssueBranch(QPointer<QuorvelBoardViewModel> board,
                                                      QPointer<MenuBarViewModel> coordinator,
                                                      GitHubIssue issue, QString repoFullName,
                                                      QString projectPath, IssueBranchWork work) {
    if (!board || !coordinator)
        co_return std::nullopt;
    const Provider provider = coordinator->settings()->providerFilter();
    GitHubService* github = coordinator->gitHubService();
    try {
        if (work == IssueBranchWork::startWorking)
            co_await board->startWorking(issue, repoFullName, projectPath, provider, github);
        else
            co_await board->createBranchForIssue(issue, repoFullName, projectPath, github);
    } catch (...) {
        co_return errorDescription(std::current_exception());
    }
    if (coordinator)
        coordinator->updateBranch(LinkResolver::branchNameForIssue(issue), projectPath, projectPath);
    co_return std::nullopt;
}

} // namespace quorvel
