#pragma once

#include "model/GitHubIssue.h"

#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorvel {

class MenuBarViewModel;
class QuorvelBoardViewModel;

// What is done on an issue's own branch.
enum class IssueBranchWork {
    // Make the branch, check it out and launch an agent on it.
    startWorking,
    // Make the branch and check it out.
    createBranch,
};

// The one way the issues pane and the plan put an issue on its own branch in the project at
// `projectPath` (a linked branch made on GitHub, else a local one pushed), then record the branch
// with the coordinator so that the project's links follow at once. Gives the error's readable
// description when it failed (nothing is recorded then).
QCoro::Task<std::optional<QString>> workOnIssueBranch(QPointer<QuorvelBoardViewModel> board,
                                                      QPointer<MenuBarViewModel> coordinator,
                                                      GitHubIssue issue, QString repoFullName,
                                                      QString projectPath, IssueBranchWork work);

} // namespace quorvel
