#pragma once

#include "model/AgentSession.h"
#include "model/GitHubIssue.h"
#include "views/board/IssueCreation.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace quorvel {

// The callbacks through which the board window takes the views and services of other areas (set
// by the scenes). Each is empty until set; the board then shows nothing there (a sheet flag raised
// with no sheet to show is lowered again).

// The git sheets the board presents from its git actions state.
enum class GitSheetKind { commitAndPush, mergeDefaultBranch, createPullRequest };
// Makes one git sheet over `parent` for the working folder (the pull-request sheet ignores it).
// The board opens it and lowers its flag when it has gone.
using GitSheetFactory =
    std::function<QDialog*(GitSheetKind kind, QWidget* parent, const QString& workingDirectory)>;

// What the create-issue sheet is given.
struct CreateIssueSheetInputs {
    // (display name, "owner/name"), in the monitor's project order.
    QList<QPair<QString, QString>> availableRepos;
    std::function<QList<GitHubIssue::Label>(const QString& repoFullName)> labelsForRepo;
    std::function<QList<GitHubIssue::Milestone>(const QString& repoFullName)> milestonesForRepo;
    // Creates the issue and adds it to today's plan; throws GitHubClientError (shown in the sheet,
    // which stays open).
    std::function<QCoro::Task<void>(NewIssueRequest request)> onSave;
};
using CreateIssueSheetFactory =
    std::function<QDialog*(QWidget* parent, const CreateIssueSheetInputs& inputs)>;

// What the board asks of the window's daily plan: plain callbacks, as the plan is their one listener.
struct BoardPlanCallbacks {
    // After every change of the monitored sessions.
    std::function<void(const QList<Project>& projects,
                       const std::function<QString(const AgentSession&)>& title,
                       const std::function<std::optional<QString>(const QString& projectPath)>& repoFullName)>
        linkSessionsToItems;
    std::function<void(const QHash<QString, QList<GitHubIssue>>& closedIssues)> syncWithClosedIssues;
    std::function<void(const QSet<QString>& closedIssueKeys)> checkForNewDay;
    // A created issue joins today's plan.
    std::function<void(const GitHubIssue& issue, const QString& repoFullName)> addIssue;
};

} // namespace quorvel
