#pragma once

#include "model/GitHubIssue.h"
#include "model/Project.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace quorvel {

class GitHubService;

// The repositories a new issue can go to: one entry per monitored project (in the monitor's
// order) that is linked to a repository, as (folder name in upper case, "owner/name"). Two
// projects linked to one repository give two entries.
QList<QPair<QString, QString>>
newIssueRepoChoices(const QList<Project>& projects,
                    const std::function<std::optional<QString>(const QString& path)>& repoFullName);

// What the create-issue sheet hands over when the user saves.
struct NewIssueRequest {
    std::optional<QString> repoFullName;
    QString title;
    // Left out of the request when absent.
    std::optional<QString> body;
    std::optional<QStringList> labels;
    std::optional<qint64> milestone;
};

// The message of a save that cannot name its repository.
QString unlinkedRepositoryMessage();

// Creates the issue on GitHub and returns it. A missing repository, or a name that is not
// exactly "owner/name", fails with unlinkedRepositoryMessage() (a GitHubClientError) before
// anything is sent, so the sheet stays open with its input; GitHub's failures are thrown
// unchanged.
QCoro::Task<GitHubIssue> saveNewIssue(GitHubService* github, NewIssueRequest request);

} // namespace quorvel
