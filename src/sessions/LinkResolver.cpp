#include "sessions/LinkResolver.h"

#include "git/GitService.h"

#include <QRegularExpression>

namespace quorvel::LinkResolver {

namespace {

std::optional<GitHubIssue> issueWithNumber(const QList<GitHubIssue>& issues, qint64 number) {
    for (const GitHubIssue& issue : issues) {
        if (issue.number == number)
            return issue;
    }
    return std::nullopt;
}

} // namespace

std::optional<qint64> issueNumberFromBranch(const QString& branch) {
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("issue-([0-9]+)")),
        QRegularExpression(QStringLiteral("GH-([0-9]+)")),
        QRegularExpression(QStringLiteral("(?:^|[/\\-])([0-9]+)(?:-|$)")),
    };
    for (const QRegularExpression& pattern : patterns) {
        const QRegularExpressionMatch match = pattern.match(branch);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 number = match.captured(1).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return number;
    }
    return std::nullopt;
}

QString branchNameForIssue(const GitHubIssue& issue) {
    static const QRegularExpression disallowed(QStringLiteral("[^a-z0-9\\s-]"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression hyphens(QStringLiteral("--+"));
    static const QRegularExpression edgeHyphens(QStringLiteral("^-+|-+$"));
    QString slug = issue.title.toLower();
    slug.remove(disallowed);
    slug.replace(whitespace, QStringLiteral("-"));
    slug.replace(hyphens, QStringLiteral("-"));
    slug.remove(edgeHyphens);
    slug = slug.left(40);
    slug.remove(edgeHyphens);
    return QStringLiteral("feat/") + QString::number(issue.number) + QLatin1Char('-') + slug;
}

QCoro::Task<ProjectLink> resolveCurrentBranch(QString projectPath, QList<GitHubIssue> issues,
                                              QList<GitHubPR> pullRequests) {
    ProjectLink link;
    link.branch = co_await GitService::currentBranch(projectPath);
    std::optional<qint64> named;
    if (link.branch) {
        named = issueNumberFromBranch(*link.branch);
        if (named)
            link.issue = issueWithNumber(issues, *named);
        for (const GitHubPR& pullRequest : std::as_const(pullRequests)) {
            if (pullRequest.head.ref == *link.branch) {
                link.pullRequest = pullRequest;
                break;
            }
        }
    }
    // A branch that names its issue is that issue's, open or not: once it is closed the branch has
    // no open issue, rather than whichever issue its recent commits happen to mention.
    if (link.issue || named)
        co_return link;
    const QSet<qint64> mentioned = co_await GitService::issueNumbersInRecentCommits(projectPath, 10);
    for (const GitHubIssue& issue : std::as_const(issues)) {
        if (mentioned.contains(issue.number)) {
            link.issue = issue;
            break;
        }
    }
    co_return link;
}

QCoro::Task<ProjectLink> resolveLink(QString projectPath, QList<GitHubIssue> issues,
                                     QList<GitHubPR> pullRequests) {
    co_return co_await resolveCurrentBranch(projectPath, issues, pullRequests);
}

} // namespace quorvel::LinkResolver
