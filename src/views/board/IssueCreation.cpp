#include "views/board/IssueCreation.h"

#include "github/GitHubError.h"
#include "github/GitHubService.h"

#include <QFileInfo>

namespace quorvel {

QList<QPair<QString, QString>>
newIssueRepoChoices(const QList<Project>& projects,
                    const std::function<std::optional<QString>(const QString& path)>& repoFullName) {
    QList<QPair<QString, QString>> choices;
    for (const Project& project : projects)
        if (const auto repo = repoFullName(project.path))
            choices.append({QFileInfo(project.path).fileName().toUpper(), *repo});
    return choices;
}

QString unlinkedRepositoryMessage() {
    return QStringLiteral("This project isn't linked to a GitHub repository yet.");
}

QCoro::Task<GitHubIssue> saveNewIssue(GitHubService* github, NewIssueRequest request) {
    const QStringList parts = request.repoFullName
                                  ? request.repoFullName->split(QLatin1Char('/'), Qt::SkipEmptyParts)
                                  : QStringList();
    if (parts.size() != 2)
        throw GitHubClientError(unlinkedRepositoryMessage());
    const QString owner = parts.at(0);
    const QString name = parts.at(1);
    const std::optional<QString> body = request.body;
    const std::optional<QStringList> labels = request.labels;
    const std::optional<qint64> milestone = request.milestone;
    co_return co_await github->createIssue(owner, name, request.title, body, labels, milestone);
}

} // namespace quorvel
