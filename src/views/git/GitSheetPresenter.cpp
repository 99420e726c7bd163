#include "views/git/GitSheetPresenter.h"

#include "app/MenuBarViewModel.h"
#include "git/GitService.h"
#include "views/git/GitActionsState.h"
#include "views/git/GitSheets.h"
#include "views/git/GitWorkflowActions.h"

namespace quorvel::gitsheets {

namespace {

QCoro::Task<void> commitOperation(QPointer<GitActionsState> state, QString directory, QString message,
                                  GitService::StepReporter onStep, CancellationHandle cancellation) {
    co_await GitService::commitAndPush(message, directory, onStep, cancellation);
    if (state)
        state->setCommitSheetSucceeded(true);
}

QCoro::Task<void> mergeOperation(QPointer<GitActionsState> state, QString directory) {
    co_await GitService::mergeDefaultBranch(directory);
    if (state)
        state->setMergeSheetSucceeded(true);
}

QCoro::Task<void> createOperation(QPointer<MenuBarViewModel> coordinator, QPointer<GitActionsState> state,
                                  PRInfo info, QString directory) {
    co_await gitworkflow::pushAndCreatePullRequest(coordinator, info, directory);
    if (state)
        state->setCreatePRSheetSucceeded(true);
}

} // namespace

QDialog* commitAndPush(QWidget* parent, MenuBarViewModel* coordinator, GitActionsState* state,
                       const QString& directory) {
    QPointer<GitActionsState> guard(state);
    return new CommitAndPushSheet(parent, coordinator->preferences(), state->generatedMessage(),
                                  [guard, directory](QString message, GitService::StepReporter onStep,
                                                     CancellationHandle cancellation) {
                                      return commitOperation(guard, directory, std::move(message),
                                                             std::move(onStep), std::move(cancellation));
                                  });
}

QDialog* mergeDefaultBranch(QWidget* parent, MenuBarViewModel* coordinator, GitActionsState* state,
                            const QString& directory) {
    QPointer<GitActionsState> guard(state);
    return new MergeMainSheet(
        parent, coordinator->preferences(), state->detectedDefaultBranch(),
        [guard, directory] { return mergeOperation(guard, directory); },
        [guard] {
            if (guard)
                guard->setShowMergeConflictAlert(true);
        });
}

QDialog* createPullRequest(QWidget* parent, MenuBarViewModel* coordinator, GitActionsState* state) {
    QPointer<GitActionsState> guard(state);
    QPointer<MenuBarViewModel> owner(coordinator);
    PRInfo base;
    base.head = state->prHead();
    base.base = state->prBase();
    base.owner = state->prOwner();
    base.repo = state->prRepo();
    const QString directory = state->prWorkDir();
    return new CreatePRSheet(parent, coordinator->preferences(), state->generatedPRTitle(),
                             state->generatedPRBody(),
                             [owner, guard, base, directory](QString title, QString body) {
                                 PRInfo info = base;
                                 info.title = std::move(title);
                                 info.body = std::move(body);
                                 return createOperation(owner, guard, info, directory);
                             });
}

} // namespace quorvel::gitsheets
