#include "views/plan/cards/RepoSheetOperations.h"

#include "github/GitHubError.h"
#include "github/GitHubService.h"
#include "views/plan/cards/IssueEditSession.h"

#include <QPointer>

namespace quorvel {

namespace {

// Owner and name, or the status-400 failure; and a client that is still there.
std::pair<QString, QString> requireNames(const QPointer<GitHubService>& github, const QString& repoFullName) {
    const auto names = IssueEditSession::splitFullName(repoFullName);
    if (!names || !github)
        throw GitHubError::httpError(400);
    return *names;
}

// Coroutines take their data as parameters: the sheet's callbacks may go before a request ends.
QCoro::Task<GitHubIssue::Label> createLabelIn(QPointer<GitHubService> github, QString repoFullName,
                                              QString name, QString color,
                                              std::optional<QString> description) {
    const auto [owner, repo] = requireNames(github, repoFullName);
    co_return co_await github->createLabel(owner, repo, name, color, description);
}

QCoro::Task<GitHubIssue::Label> updateLabelIn(QPointer<GitHubService> github, QString repoFullName,
                                              QString currentName, QString newName, QString color,
                                              std::optional<QString> description) {
    const auto [owner, repo] = requireNames(github, repoFullName);
    co_return co_await github->updateLabel(owner, repo, currentName, newName, color, description);
}

QCoro::Task<void> deleteLabelIn(QPointer<GitHubService> github, QString repoFullName, QString name) {
    const auto [owner, repo] = requireNames(github, repoFullName);
    co_await github->deleteLabel(owner, repo, name);
}

QCoro::Task<GitHubIssue::Milestone> createMilestoneIn(QPointer<GitHubService> github, QString repoFullName,
                                                      QString title, std::optional<QString> description) {
    const auto [owner, repo] = requireNames(github, repoFullName);
    co_return co_await github->createMilestone(owner, repo, title, description);
}

QCoro::Task<GitHubIssue::Milestone> updateMilestoneIn(QPointer<GitHubService> github, QString repoFullName,
                                                      qint64 number, QString title,
                                                      std::optional<QString> description) {
    const auto [owner, repo] = requireNames(github, repoFullName);
    co_return co_await github->updateMilestone(owner, repo, number, title, description);
}

QCoro::Task<void> deleteMilestoneIn(QPointer<GitHubService> github, QString repoFullName, qint64 number) {
    const auto [owner, repo] = requireNames(github, repoFullName);
    co_await github->deleteMilestone(owner, repo, number);
}

} // namespace

EditLabelsSheet::Operations planLabelOperations(GitHubService* service, const QString& repoFullName) {
    QPointer<GitHubService> github(service);
    EditLabelsSheet::Operations ops;
    ops.onCreate = [github, repoFullName](QString name, QString color, std::optional<QString> description) {
        return createLabelIn(github, repoFullName, name, color, description);
    };
    ops.onUpdate = [github, repoFullName](QString currentName, QString newName, QString color,
                                          std::optional<QString> description) {
        return updateLabelIn(github, repoFullName, currentName, newName, color, description);
    };
    ops.onDelete = [github, repoFullName](QString name) { return deleteLabelIn(github, repoFullName, name); };
    return ops;
}

EditMilestonesSheet::Operations planMilestoneOperations(GitHubService* service, const QString& repoFullName) {
    QPointer<GitHubService> github(service);
    EditMilestonesSheet::Operations ops;
    ops.onCreate = [github, repoFullName](QString title, std::optional<QString> description) {
        return createMilestoneIn(github, repoFullName, title, description);
    };
    ops.onUpdate = [github, repoFullName](qint64 number, QString title, std::optional<QString> description) {
        return updateMilestoneIn(github, repoFullName, number, title, description);
    };
    ops.onDelete = [github, repoFullName](qint64 number) {
        return deleteMilestoneIn(github, repoFullName, number);
    };
    return ops;
}

} // namespace quorvel
