#include "views/git/GitWorkflowActions.h"

#include "app/MenuBarViewModel.h"
#include "git/GitService.h"
#include "github/GitHubError.h"
#include "github/GitHubService.h"
#include "sessions/LinkResolver.h"
#include "system/Preferences.h"
#include "system/StartTask.h"
#include "views/git/GitActionsState.h"
#include "views/git/GitToolbarLogic.h"

namespace quorvel {

QString GitTarget::workingDirectory() const {
    return gittoolbar::workingDirectory(project, session);
}

namespace gitworkflow {

namespace {

bool skipKey(MenuBarViewModel* coordinator, const char* key) {
    return coordinator->preferences()->boolean(QLatin1String(key), false);
}

std::optional<ProjectLink> linkOf(const MenuBarViewModel& coordinator, const GitTarget& target) {
    if (!target.project)
        return std::nullopt;
    const auto found = coordinator.linker()->projectLinks().find(target.project->path);
    if (found == coordinator.linker()->projectLinks().end())
        return std::nullopt;
    return *found;
}

QCoro::Task<std::optional<QString>> headBranch(QString directory) {
    co_return co_await GitService::currentBranch(directory);
}

QCoro::Task<void> commitAndPushNow(QPointer<MenuBarViewModel> coordinator, GitTarget target) {
    const QString message = co_await prepareCommitMessage(coordinator, target);
    co_await GitService::commitAndPush(message, target.workingDirectory());
}

QCoro::Task<void> openCommitSheet(QPointer<MenuBarViewModel> coordinator, QPointer<GitActionsState> state,
                                  GitTarget target) {
    // Mid-merge or mid-rebase no commit can be made: say so before a message is asked for.
    const std::optional<WorkingCopyState> repository =
        co_await GitService::workingCopyState(target.workingDirectory());
    if (!state)
        co_return;
    if (repository && repository->blocksCommit()) {
        state->presentError(repository->message());
        co_return;
    }
    const QString message = co_await prepareCommitMessage(coordinator, target);
    if (!state)
        co_return;
    state->setGeneratedMessage(message);
    state->setShowCommitSheet(true);
}

QCoro::Task<void> runMerge(QPointer<MenuBarViewModel> coordinator, QPointer<GitActionsState> state,
                           GitTarget target) {
    const QString base = co_await detectMergeBase(target.workingDirectory());
    if (!state || !coordinator)
        co_return;
    state->setDetectedDefaultBranch(gittoolbar::mergeBranchName(base));
    if (!skipKey(coordinator, kMergeSkipKey)) {
        state->setShowMergeSheet(true);
        co_return;
    }
    const QString directory = target.workingDirectory();
    state->runGitAction(QStringLiteral("Merged ") + state->detectedDefaultBranch(),
                        [directory] { return GitService::mergeDefaultBranch(directory); });
}

QCoro::Task<void> runCreatePR(QPointer<MenuBarViewModel> coordinator, QPointer<GitActionsState> state,
                              GitTarget target) {
    const PRInfo info = co_await buildPRInfo(coordinator, target);
    if (!state || !coordinator)
        co_return;
    const QString directory = target.workingDirectory();
    if (skipKey(coordinator, kCreatePRSkipKey)) {
        state->runGitAction(QStringLiteral("Pull request created"), [coordinator, info, directory] {
            return pushAndCreatePullRequest(coordinator, info, directory);
        });
        co_return;
    }
    state->setGeneratedPRTitle(info.title);
    state->setGeneratedPRBody(info.body);
    state->setPrHead(info.head);
    state->setPrBase(info.base);
    state->setPrOwner(info.owner);
    state->setPrRepo(info.repo);
    state->setPrWorkDir(directory);
    state->setShowCreatePRSheet(true);
}

} // namespace

void commitAndPush(MenuBarViewModel* coordinator, GitActionsState* state, GitTarget target) {
    if (state->isPerformingAction())
        return;
    QPointer<MenuBarViewModel> guard(coordinator);
    if (skipKey(coordinator, kCommitSkipKey)) {
        state->runGitAction(QStringLiteral("Committed & pushed"),
                            [guard, target] { return commitAndPushNow(guard, target); });
        return;
    }
    startTask(state, "open the commit sheet",
              openCommitSheet(guard, QPointer<GitActionsState>(state), std::move(target)));
}

void mergeMain(MenuBarViewModel* coordinator, GitActionsState* state, GitTarget target) {
    if (state->isPerformingAction())
        return;
    startTask(state, "merge the default branch",
              runMerge(QPointer<MenuBarViewModel>(coordinator), QPointer<GitActionsState>(state),
                       std::move(target)));
}

void createPR(MenuBarViewModel* coordinator, GitActionsState* state, GitTarget target) {
    if (state->isPerformingAction())
        return;
    startTask(state, "create a pull request",
              runCreatePR(QPointer<MenuBarViewModel>(coordinator), QPointer<GitActionsState>(state),
                          std::move(target)));
}

QCoro::Task<QString> prepareCommitMessage(QPointer<MenuBarViewModel> coordinator, GitTarget target) {
    const QString directory = target.workingDirectory();
    std::optional<qint64> issueNumber;
    if (target.project) {
        if (coordinator) {
            const std::optional<ProjectLink> link = linkOf(*coordinator, target);
            if (link && link->issue)
                issueNumber = link->issue->number;
        }
    } else if (const std::optional<QString> branch = co_await headBranch(directory)) {
        issueNumber = LinkResolver::issueNumberFromBranch(*branch);
    }
    co_return co_await generateCommitMessage(directory, issueNumber);
}

QCoro::Task<QString> detectMergeBase(QString directory) {
    if (const std::optional<QString> branch = co_await GitService::defaultBranch(directory))
        co_return *branch;
    if (co_await GitService::verifyRef(QStringLiteral("origin/main"), directory))
        co_return QStringLiteral("origin/main");
    co_return QStringLiteral("main");
}

QCoro::Task<PRInfo> buildPRInfo(QPointer<MenuBarViewModel> coordinator, GitTarget target) {
    const QString directory = target.workingDirectory();
    PRInfo info;
    info.head = (co_await headBranch(directory)).value_or(QStringLiteral("unknown"));
    info.base = (co_await GitService::defaultBranch(directory)).value_or(QStringLiteral("main"));
    std::optional<ProjectLink> link;
    if (coordinator && target.project) {
        if (const auto names =
                gittoolbar::ownerAndRepo(coordinator->linker()->repoFullName(target.project->path))) {
            info.owner = names->first;
            info.repo = names->second;
        }
        link = linkOf(*coordinator, target);
    }
    if (link && link->issue) {
        info.title = link->issue->title;
        info.body = QStringLiteral("Closes #") + QString::number(link->issue->number);
    } else {
        info.title = gittoolbar::prTitleFromBranch(info.head);
    }
    co_return info;
}

QString unlinkedRepositoryMessage() {
    return QStringLiteral("This project isn't linked to a GitHub repository yet.");
}

QCoro::Task<void> pushAndCreatePullRequest(QPointer<MenuBarViewModel> coordinator, PRInfo info,
                                           QString directory) {
    // Without a repository there is nowhere to send it: refuse before anything is pushed.
    if (info.owner.isEmpty() || info.repo.isEmpty() || !coordinator)
        throw GitHubClientError(unlinkedRepositoryMessage());
    co_await GitService::pushCurrentBranch(directory);
    if (!coordinator)
        co_return;
    const GitHubPR created = co_await coordinator->gitHubService()->createPullRequest(
        info.owner, info.repo, info.title, info.body, info.head, info.base);
    if (coordinator)
        coordinator->launcher()->openURLString(created.htmlUrl);
}

} // namespace gitworkflow
} // namespace quorvel
