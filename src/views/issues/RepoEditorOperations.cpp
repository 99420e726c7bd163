#include "views/issues/RepoEditorOperations.h"

#include "github/GitHubError.h"
#include "github/GitHubService.h"
#include "views/issues/IssueEditing.h"

#include <QPointer>

namespace quorvel {

namespace {

using Repo = std::optional<QPair<QString, QString>>;

// The service and repository, or the failure a save without a linked repository reports.
QPair<QString, QString> target(const QPointer<GitHubService>& service, const Repo& repo) {
    if (!service || !repo)
        throw GitHubClientError(unlinkedRepositoryText());
    return *repo;
}

} // namespace

EditLabelsSheet::Operations gitHubLabelOperations(GitHubService* github, const Repo& ownerAndName) {
    QPointer<GitHubService> service(github);
    const Repo repo = ownerAndName;
    EditLabelsSheet::Operations ops;
    ops.onCreate = [service, repo](QString name, QString color,
                                   std::optional<QString> description) -> QCoro::Task<GitHubIssue::Label> {
        const auto [owner, repoName] = target(service, repo);
        co_return co_await service->createLabel(owner, repoName, name, color, description);
    };
    ops.onUpdate = [service, repo](QString currentName, QString newName, QString color,
                                   std::optional<QString> description) -> QCoro::Task<GitHubIssue::Label> {
        const auto [owner, repoName] = target(service, repo);
        co_return co_await service->updateLabel(owner, repoName, currentName, newName, color, description);
    };
    ops.onDelete = [service, repo](QString name) -> QCoro::Task<void> {
        const auto [owner, repoName] = target(service, repo);
        co_await service->deleteLabel(owner, repoName, name);
    };
    return ops;
}

EditMilestonesSheet::Operations gitHubMilestoneOperations(GitHubService* github, const Repo& ownerAndName) {
    QPointer<GitHubService> service(github);
    const Repo repo = ownerAndName;
    EditMilestonesSheet::Operations ops;
    ops.onCreate = [service,
                    repo](QString title,
                          std::optional<QString> description) -> QCoro::Task<GitHubIssue::Milestone> {
        const auto [owner, repoName] = target(service, repo);
        co_return co_await service->createMilestone(owner, repoName, title, description);
    };
    ops.onUpdate = [service,
                    repo](qint64 number, QString title,
                          std::optional<QString> description) -> QCoro::Task<GitHubIssue::Milestone> {
        const auto [owner, repoName] = target(service, repo);
        co_return co_await service->updateMilestone(owner, repoName, number, title, description);
    };
    ops.onDelete = [service, repo](qint64 number) -> QCoro::Task<void> {
        const auto [owner, repoName] = target(service, repo);
        co_await service->deleteMilestone(owner, repoName, number);
    };
    return ops;
}

} // namespace quorvel
