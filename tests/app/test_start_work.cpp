#include "app/IssueWorkLinkStore.h"
#include "app/QuorvelBoardViewModel.h"
#include "support/AwaitTask.h"
#include "support/GitHubClientFixture.h"
#include "support/TempGitRepo.h"
#include "support/TestMain.h"
#include "system/DebugLine.h"
#include "system/Preferences.h"
#include "system/ShellError.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace start_work_test {

using namespace quorvel;
using namespace quorvel::test;

// Start work on an issue against a real working copy with a bare origin and the local GitHub
// test server.
class StartWorkTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<IssueWorkLinkStore> m_store;
    std::unique_ptr<QuorvelBoardViewModel> m_model;
    std::unique_ptr<GitHubClientFixture> m_github;
    std::unique_ptr<TempGitRepo> m_repo;
    QStringList m_lines;
    DebugLineObserver m_previousObserver;

    GitHubIssue serverIssue(const QString& title) {
        const auto issue =
            GitHubIssue::fromJson(m_github->server.addIssue(QStringLiteral("octo/app"), title));
        Q_ASSERT(issue);
        return *issue;
    }

    bool printedFallback() const {
        return std::any_of(m_lines.begin(), m_lines.end(), [](const QString& l) {
            return l.startsWith(QStringLiteral(
                "⚠️ [LinkedBranch] GraphQL createLinkedBranch failed, falling back to local git: "));
        });
    }

    QString currentBranch() const { return m_repo->git({"rev-parse", "--abbrev-ref", "HEAD"}).trimmed(); }
    bool originHas(const QString& branch) const {
        return runProgram(QStringLiteral("git"), {"rev-parse", "--verify", "refs/heads/" + branch},
                          m_repo->originPath()) == 0;
    }

private slots:
    void init() {
        static int n = 0;
        m_preferences = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("p%1.json").arg(++n)));
        m_store = std::make_unique<IssueWorkLinkStore>(m_preferences.get());
        m_model = std::make_unique<QuorvelBoardViewModel>(m_store.get());
        m_github = std::make_unique<GitHubClientFixture>();
        m_repo = std::make_unique<TempGitRepo>();
        m_lines.clear();
        m_previousObserver = setDebugLineObserver([this](const QString& l) { m_lines << l; });
    }

    void cleanup() {
        setDebugLineObserver(m_previousObserver);
        m_model.reset();
        m_store.reset();
        m_preferences.reset();
        m_github.reset();
        m_repo.reset();
    }

    void anExistingBranchIsCheckedOutWithoutAskingGitHub() {
        const GitHubIssue issue = serverIssue(QStringLiteral("Fix login"));
        const QString branch = QStringLiteral("feat/%1-fix-login").arg(issue.number);
        m_repo->git({"branch", branch});
        m_github->server.clearRequests();

        const auto outcome = awaitTask(m_model->startWorking(
            issue, QStringLiteral("octo/app"), m_repo->path(), Provider::claude, &m_github->service));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QCOMPARE(currentBranch(), branch);
        QVERIFY(m_github->server.requests().isEmpty());
        QCOMPARE(m_model->workLink(QStringLiteral("octo/app"), issue.number)->branchName, branch);
        QVERIFY(m_model->isNewSession());
        QCOMPARE(m_model->pendingSession()->displayName, QStringLiteral("#%1 Fix login").arg(issue.number));
        QVERIFY(m_lines.first().startsWith(
            QStringLiteral("🔵 [StartWorking] Branch done. Setting state: launchKey=")));
    }

    void theLinkedBranchIsMadeOnGitHubThenFetched() {
        const GitHubIssue issue = serverIssue(QStringLiteral("Add search"));
        const QString branch = QStringLiteral("feat/%1-add-search").arg(issue.number);
        // GitHub makes the branch on the remote; here the bare origin stands in for that remote.
        connect(&m_github->server, &GitHubTestServer::requestReceived, this,
                [&](const QByteArray& method, const QByteArray& path) {
                    if (method == "POST" && path == "/graphql")
                        runProgram(QStringLiteral("git"), {"branch", branch, "main"}, m_repo->originPath());
                });
        const auto outcome = awaitTask(m_model->startWorking(
            issue, QStringLiteral("octo/app"), m_repo->path(), Provider::codex, &m_github->service));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QVERIFY(!printedFallback());
        QCOMPARE(currentBranch(), branch);
        const auto graphql = m_github->server.requestsTo("POST", "/graphql");
        QCOMPARE(graphql.size(), 1);
        const QJsonObject input = graphql.first().json()["variables"].toObject()["input"].toObject();
        QCOMPARE(input["issueId"].toString(), issue.nodeId);
        QCOMPARE(input["name"].toString(), branch);
        QCOMPARE(input["oid"].toString(),
                 m_github->server.branchSha(QStringLiteral("octo/app"), QStringLiteral("main")));
        QCOMPARE(m_model->pendingSession()->provider, Provider::codex);
    }

    void aGitHubFailureFallsBackToALocalBranch() {
        GitHubIssue issue = serverIssue(QStringLiteral("Unknown node"));
        issue.nodeId = QStringLiteral("I_missing"); // GitHub answers with a GraphQL error
        const QString branch = QStringLiteral("feat/%1-unknown-node").arg(issue.number);
        // Work on another issue is checked out, and main moved on origin since the last fetch.
        m_repo->git({"switch", "-c", "feat/1-other-work"});
        const QString otherWork =
            m_repo->commitFile(QStringLiteral("other.txt"), "wip\n", QStringLiteral("Other work"));
        m_repo->pushFromElsewhere(QStringLiteral("main"), QStringLiteral("news.txt"), "new\n");
        const QString originMain = m_repo->git({"rev-parse", "main"}, m_repo->originPath()).trimmed();
        const auto outcome = awaitTask(m_model->startWorking(
            issue, QStringLiteral("octo/app"), m_repo->path(), Provider::claude, &m_github->service));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QVERIFY(printedFallback());
        QCOMPARE(currentBranch(), branch);
        QVERIFY(originHas(branch));
        // Cut from origin's main, as fetched now: none of the other branch's commits come along.
        QCOMPARE(m_repo->git({"rev-parse", "HEAD"}).trimmed(), originMain);
        QVERIFY(runProgram(QStringLiteral("git"), {"merge-base", "--is-ancestor", otherWork, "HEAD"},
                           m_repo->path()) != 0);
    }

    void aNameThatIsNotOwnerAndRepoGoesLocalWithoutGitHub() {
        const GitHubIssue issue = serverIssue(QStringLiteral("Solo"));
        m_github->server.clearRequests();
        const auto outcome = awaitTask(m_model->createBranchForIssue(issue, QStringLiteral("octo//app/x"),
                                                                     m_repo->path(), &m_github->service));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QVERIFY(!printedFallback());
        QVERIFY(m_github->server.requests().isEmpty());
        const QString branch = QStringLiteral("feat/%1-solo").arg(issue.number);
        QVERIFY(originHas(branch));
        // Only the branch and its link: no launch.
        QCOMPARE(m_model->workLink(QStringLiteral("octo//app/x"), issue.number)->branchName, branch);
        QVERIFY(!m_model->pendingSession());
        QVERIFY(m_lines.isEmpty());
    }

    void aFailedGitStepLeavesTheBoardAsItWas() {
        const GitHubIssue issue = serverIssue(QStringLiteral("No remote"));
        m_repo->git({"remote", "remove", "origin"});
        const auto outcome = awaitTask(m_model->startWorking(issue, QStringLiteral("solo"), m_repo->path(),
                                                             Provider::claude, &m_github->service));
        QVERIFY(outcome.finished);
        QVERIFY(outcome.errorAs<ShellError>());
        QVERIFY(m_store->links().isEmpty());
        QVERIFY(!m_model->pendingSession());
        QVERIFY(m_model->selectedSessionIDs().isEmpty());
    }
};

QUORVEL_TEST_GUILESS_MAIN(StartWorkTest)

} // namespace start_work_test

#include "test_start_work.moc"
