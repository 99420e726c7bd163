#pragma once

#include "model/AgentSession.h"
#include "model/Project.h"
#include "model/SettingsKeys.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorvel {

class GitActionsState;
class MenuBarViewModel;

// The proposals for one pull request.
struct PRInfo {
    QString title;
    QString body;
    QString head;
    QString base;
    QString owner;
    QString repo;

    bool operator==(const PRInfo&) const = default;
};

// What a toolbar button acts on: the board's project and session when it was pressed.
struct GitTarget {
    std::optional<Project> project;
    std::optional<AgentSession> session;

    QString workingDirectory() const;
};

// The actions behind "Commit & Push", "Merge Main" and "Create PR". With a button's skip key on,
// the git work runs at once through the window's action runner; with it off, the proposals are
// worked out and stored in the state, and the sheet's flag is raised last.
namespace gitworkflow {

void commitAndPush(MenuBarViewModel* coordinator, GitActionsState* state, GitTarget target);
void mergeMain(MenuBarViewModel* coordinator, GitActionsState* state, GitTarget target);
void createPR(MenuBarViewModel* coordinator, GitActionsState* state, GitTarget target);

// The proposed commit message: the linked issue's number when a project is selected, else the
// number in the current branch's name.
QCoro::Task<QString> prepareCommitMessage(QPointer<MenuBarViewModel> coordinator, GitTarget target);
// origin's default branch, else "origin/main" when it exists, else "main".
QCoro::Task<QString> detectMergeBase(QString directory);
QCoro::Task<PRInfo> buildPRInfo(QPointer<MenuBarViewModel> coordinator, GitTarget target);

// The text of a pull request that cannot name its repository.
QString unlinkedRepositoryMessage();
// Pushes the current branch in `directory`, creates the pull request and opens it in the browser.
// Refuses before anything is pushed when the repository is not known.
QCoro::Task<void> pushAndCreatePullRequest(QPointer<MenuBarViewModel> coordinator, PRInfo info,
                                           QString directory);

} // namespace gitworkflow
} // namespace quorvel
