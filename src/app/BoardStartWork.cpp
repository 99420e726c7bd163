// Start work on an issue: the branch road, the work link and the launch state.
#include "app/QuorvelBoardViewModel.h"
#include "git/GitService.h"
#include "github/GitHubError.h"
#include "github/GitHubService.h"
#include "sessions/LinkResolver.h"
#include "system/DebugLine.h"

namespace quorvel {

IssueWorkLink QuorvelBoardViewModel::newWorkLink(const GitHubIssue& issue, const QString& repoFullName,
                                                 const std::optional<QString>& branchName) const {
    IssueWorkLink link;
    link.repoFullName = repoFullName;
    link.issueNumber = issue.number;
    link.branchName = branchName;
    link.createdAt = m_clock();
    link.isSessionConfirmed = false;
    link.issueTitle = issue.title;
    return link;
}

QCoro::Task<QString> QuorvelBoardViewModel::ensureIssueBranch(GitHubIssue issue, QString repoFullName,
                                                              QString projectPath, GitHubService* github) {
    const QString branch = LinkResolver::branchNameForIssue(issue);
    if (co_await GitService::verifyRef(branch, projectPath)) {
        co_await GitService::checkoutBranch(branch, projectPath);
        co_return branch;
    }

    const QStringList pieces = repoFullName.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() == 2) {
        QPointer<GitHubService> client(github);
        try {
            if (!client)
                throw GitHubClientError(QStringLiteral("The GitHub client is not available."));
            const std::optional<QString> defaultBranch = co_await GitService::defaultBranch(projectPath);
            const QString base = defaultBranch.value_or(QStringLiteral("main"));
            if (!client)
                throw GitHubClientError(QStringLiteral("The GitHub client is not available."));
            const QString oid = co_await client->fetchCommitSHA(pieces[0], pieces[1], base);
            if (!client)
                throw GitHubClientError(QStringLiteral("The GitHub client is not available."));
            co_await client->createLinkedBranch(issue.nodeId, branch, oid);
            co_await GitService::fetchBranch(branch, projectPath);
            co_await GitService::checkoutBranch(branch, projectPath);
            co_return branch;
        } catch (const std::exception& error) {
            printDebugLine(
                QStringLiteral(
                    "⚠️ [LinkedBranch] GraphQL createLinkedBranch failed, falling back to local git: ") +
                QString::fromUtf8(error.what()));
        }
    }

    // From the default branch, as GitHub's linked branch would be: never from whatever is checked
    // out (another issue's branch would bring its commits into this issue's pull request).
    const std::optional<QString> start = co_await issueBranchStart(projectPath);
    if (start)
        co_await GitService::createBranchFrom(branch, *start, projectPath);
    else
        co_await GitService::createBranch(branch, projectPath);
    co_await GitService::pushSettingUpstream(branch, projectPath);
    co_return branch;
}

QCoro::Task<std::optional<QString>> QuorvelBoardViewModel::issueBranchStart(QString projectPath) {
    const std::optional<QString> known = co_await GitService::defaultBranch(projectPath);
    const QString defaultBranch = known.value_or(QStringLiteral("main"));
    try {
        co_await GitService::fetchBranch(defaultBranch, projectPath);
    } catch (const std::exception& error) {
        // Offline: origin's branch as last fetched, or the local one, is the best there is.
        printDebugLine(QStringLiteral("[LinkedBranch] Could not fetch ") + defaultBranch +
                       QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
    const QString remote = QStringLiteral("refs/remotes/origin/") + defaultBranch;
    if (co_await GitService::verifyRef(remote, projectPath))
        co_return remote;
    const QString local = QStringLiteral("refs/heads/") + defaultBranch;
    if (co_await GitService::verifyRef(local, projectPath))
        co_return local;
    co_return std::nullopt;
}

QCoro::Task<void> QuorvelBoardViewModel::startWorking(GitHubIssue issue, QString repoFullName,
                                                      QString projectPath, Provider provider,
                                                      GitHubService* github) {
    QPointer<QuorvelBoardViewModel> self(this);
    const QString branch = co_await ensureIssueBranch(issue, repoFullName, projectPath, github);
    if (!self)
        co_return;
    applyIssueLaunch(issue, repoFullName, projectPath, provider, branch, true);
}

void QuorvelBoardViewModel::startSession(const GitHubIssue& issue, const QString& repoFullName,
                                         const QString& projectPath, Provider provider) {
    applyIssueLaunch(issue, repoFullName, projectPath, provider, std::nullopt, false);
}

QCoro::Task<void> QuorvelBoardViewModel::createBranchForIssue(GitHubIssue issue, QString repoFullName,
                                                              QString projectPath, GitHubService* github) {
    QPointer<QuorvelBoardViewModel> self(this);
    const QString branch = co_await ensureIssueBranch(issue, repoFullName, projectPath, github);
    if (!self)
        co_return;
    m_workLinks->setLink(IssueWorkLinkStore::linkKey(repoFullName, issue.number),
                         newWorkLink(issue, repoFullName, branch));
}

void QuorvelBoardViewModel::applyIssueLaunch(const GitHubIssue& issue, const QString& repoFullName,
                                             const QString& projectPath, Provider provider,
                                             const std::optional<QString>& branchName, bool startedWork) {
    // A launch still waiting for its session keeps running beside the new one.
    setPendingLaunchAside();
    const QString linkKey = IssueWorkLinkStore::linkKey(repoFullName, issue.number);
    m_workLinks->setLink(linkKey, newWorkLink(issue, repoFullName, branchName));

    const QString launchKey = PendingSession::newLaunchKey();
    const QString tag =
        startedWork ? QStringLiteral("🔵 [StartWorking] ") : QStringLiteral("🔵 [StartSession] ");
    printDebugLine(tag + (startedWork ? QStringLiteral("Branch done.") : QStringLiteral("No branch.")) +
                   QStringLiteral(" Setting state: launchKey=") + launchKey +
                   QStringLiteral(", projectPath=") + projectPath);

    setSelectedSessionIDs({launchKey});
    setPrimarySelectedSessionKey(launchKey);
    setSelectedProjectPath(projectPath);
    setSelectedWorkspacePath(projectPath);
    setPendingIssueLinkKey(linkKey);
    setPendingIssueLaunchKey(launchKey);
    setIsNewSession(true);
    setPendingWorktreeLaunchName(std::nullopt);
    setPendingSession(PendingSession{launchKey, projectPath,
                                     PendingSession::issueDisplayName(issue.number, issue.title), m_clock(),
                                     provider});
    setActiveTerminalKey(launchKey);
    setTerminalPresentationID(QUuid::createUuid());

    printDebugLine(
        tag + QStringLiteral("State set: isNewSession=") +
        (m_isNewSession ? QStringLiteral("true") : QStringLiteral("false")) +
        QStringLiteral(", selectedSessionID=") + selectedSessionID().value_or(QStringLiteral("nil")) +
        QStringLiteral(", activeTerminalKey=") + m_activeTerminalKey.value_or(QStringLiteral("nil")));
}

} // namespace quorvel
