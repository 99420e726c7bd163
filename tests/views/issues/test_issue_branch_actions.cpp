// The issue row's branch switch over real git: a checkout only when the working copy is elsewhere,
// a notice after every good switch, a local change that blocks it reported and no notice, the
// lenient form that only logs, and branch names that a shell would read as commands.
#include "model/SessionKey.h"
#include "support/AwaitTask.h"
#include "support/TempGitRepo.h"
#include "support/TestMain.h"
#include "views/issues/IssueBranchActions.h"

#include <QFile>
#include <QtTest>

namespace issue_branch_actions_test {

using namespace quorvel;
using namespace quorvel::test;

class IssueBranchActionsTest : public QObject {
    Q_OBJECT

    static QString head(const TempGitRepo& repo) {
        return repo.git({"rev-parse", "--abbrev-ref", "HEAD"}).trimmed();
    }

private slots:
    void strictSwitch_data() {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<bool>("startOnBranch");
        QTest::addColumn<bool>("localChange");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("elsewhere") << "feat/42-fix-login" << false << false << true;
        QTest::newRow("already there") << "feat/42-fix-login" << true << false << true;
        QTest::newRow("local change in the way") << "feat/42-fix-login" << false << true << false;
        QTest::newRow("shell characters")
            << "feat/7-$(touch${IFS}pwned);`id`&x|y'q\"" << false << false << true;
    }

    void strictSwitch() {
        QFETCH(QString, branch);
        QFETCH(bool, startOnBranch);
        QFETCH(bool, localChange);
        QFETCH(bool, succeeds);
        TempGitRepo repo;
        // The branch changes the file that the local edit touches, so git refuses to carry it over.
        repo.git({"branch", "--end-of-options", branch});
        repo.git({"switch", "--end-of-options", branch});
        repo.commitFile("README.md", "on the branch\n", "Branch change");
        if (!startOnBranch)
            repo.git({"switch", "main"});
        if (localChange)
            repo.write("README.md", "edited locally\n");
        const QString before = head(repo);

        QStringList notices;
        const auto outcome =
            awaitTask(switchToIssueBranch(branch, repo.path(), [&](const QString& b) { notices << b; }));
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.ok(), succeeds);
        if (succeeds) {
            QCOMPARE(head(repo), branch);
            QCOMPARE(notices, QStringList{branch});
        } else {
            QCOMPARE(head(repo), before);
            QVERIFY(notices.isEmpty());
            // The local edit is still there.
            QFile file(repo.path() + "/README.md");
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("edited locally\n"));
        }
        QVERIFY(!QFile::exists(repo.path() + "/pwned"));
    }

    void lenientSwitchOnlyLogsAndSkipsTheNoticeWhenNothingMoved() {
        TempGitRepo repo;
        repo.git({"branch", "feat/9-docs"});
        QStringList notices;
        const auto notify = [&](const QString& b) { notices << b; };

        // No such branch: no throw, no notice, still on main.
        QVERIFY(awaitTask(switchToIssueBranchLeniently("feat/10-missing", repo.path(), notify)).ok());
        QCOMPARE(head(repo), QStringLiteral("main"));
        QVERIFY(notices.isEmpty());

        QVERIFY(awaitTask(switchToIssueBranchLeniently("feat/9-docs", repo.path(), notify)).ok());
        QCOMPARE(head(repo), QStringLiteral("feat/9-docs"));
        QCOMPARE(notices, QStringList{"feat/9-docs"});

        // Already there: nothing to tell.
        QVERIFY(awaitTask(switchToIssueBranchLeniently("feat/9-docs", repo.path(), notify)).ok());
        QCOMPARE(notices.size(), 1);
    }

    void aNameThatLooksLikeAnOptionIsOnlyEverAName() {
        TempGitRepo repo;
        const QString before = repo.git({"branch", "--list"});
        QStringList notices;
        const auto outcome = awaitTask(
            switchToIssueBranch("-cfeat/evil", repo.path(), [&](const QString& b) { notices << b; }));
        QVERIFY(!outcome.ok());
        QCOMPARE(head(repo), QStringLiteral("main"));
        QCOMPARE(repo.git({"branch", "--list"}), before);
        QVERIFY(notices.isEmpty());
    }

    void aDetachedHeadStillSwitches() {
        TempGitRepo repo;
        repo.git({"branch", "feat/3-x"});
        repo.git({"switch", "--detach", "HEAD"});
        const auto outcome = awaitTask(checkoutUnlessOn("feat/3-x", repo.path()));
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value, std::optional<bool>(true));
        QCOMPARE(head(repo), QStringLiteral("feat/3-x"));
    }

    void autoLinkChoosesTheIssueOfTheBranch_data() {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<bool>("linkExists");
        QTest::addColumn<bool>("withSession");
        QTest::addColumn<qint64>("linkedNumber"); // 0: no link
        QTest::addColumn<QString>("title");
        QTest::newRow("open issue, session")
            << "feat/42-fix-login" << false << true << qint64(42) << "Open 42";
        QTest::newRow("no session") << "feat/42-fix-login" << false << false << qint64(42) << "Open 42";
        QTest::newRow("closed issue") << "fix/7-crash" << false << false << qint64(7) << "Closed 7";
        QTest::newRow("open wins over closed") << "feat/5-x" << false << false << qint64(5) << "Open 5";
        QTest::newRow("main") << "main" << false << true << qint64(0) << "";
        QTest::newRow("detached") << "HEAD" << false << true << qint64(0) << "";
        QTest::newRow("unknown number") << "feat/99-x" << false << true << qint64(0) << "";
        QTest::newRow("link exists") << "feat/42-fix-login" << true << true << qint64(0) << "";
    }

    void autoLinkChoosesTheIssueOfTheBranch() {
        QFETCH(QString, branch);
        QFETCH(bool, linkExists);
        QFETCH(bool, withSession);
        QFETCH(qint64, linkedNumber);
        QFETCH(QString, title);
        const auto issue = [](qint64 number, const QString& title) {
            GitHubIssue i;
            i.id = number * 100;
            i.number = number;
            i.title = title;
            return i;
        };
        const QList<GitHubIssue> open{issue(42, "Open 42"), issue(5, "Open 5")};
        const QList<GitHubIssue> closed{issue(7, "Closed 7"), issue(5, "Closed 5")};
        AgentSession session;
        session.id = "abc-123";
        session.provider = Provider::codex;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const std::optional<IssueWorkLink> link =
            autoLinkForBranch(branch, "octo/app", open, closed, linkExists,
                              withSession ? std::optional(session) : std::nullopt, now);
        QCOMPARE(link.has_value(), linkedNumber != 0);
        if (!link)
            return;
        QCOMPARE(link->repoFullName, QStringLiteral("octo/app"));
        QCOMPARE(link->issueNumber, linkedNumber);
        QCOMPARE(link->branchName, std::optional<QString>(branch));
        // The agent's own identifier, without the provider.
        QCOMPARE(link->sessionID, withSession ? std::optional<QString>("abc-123") : std::nullopt);
        QCOMPARE(link->isSessionConfirmed, withSession);
        QCOMPARE(link->issueTitle, std::optional<QString>(title));
        QCOMPARE(link->createdAt, now);
    }

    void autoLinkRunKeyAndSelectedSession() {
        QCOMPARE(autoLinkRunKey(std::nullopt, std::nullopt, 0), QStringLiteral("none|none|0"));
        QCOMPARE(autoLinkRunKey(QString("/w/app"), QString("claude:1"), 12),
                 QStringLiteral("/w/app|claude:1|12"));
        QCOMPARE(selectedSessionKey(QString("p"), {"a"}), std::optional<QString>("p"));
        QCOMPARE(selectedSessionKey(QString(), {"a"}), std::optional<QString>("a"));
        QCOMPARE(selectedSessionKey(std::nullopt, {}), std::nullopt);

        Project first;
        first.path = "/w/one";
        AgentSession s1;
        s1.id = "s1";
        s1.projectPath = first.path;
        first.sessions = {s1};
        Project second;
        second.path = "/w/two";
        AgentSession s2 = s1;
        s2.projectPath = second.path;
        s2.workingDirectory = "/w/two-worktree";
        s2.provider = Provider::codex;
        second.sessions = {s2};
        const auto found = sessionWithKey({first, second}, sessionKey(s2));
        QVERIFY(found);
        QCOMPARE(found->workingDirectory, std::optional<QString>("/w/two-worktree"));
        QCOMPARE(sessionWithKey({first, second}, QString("nobody")), std::nullopt);
    }
};

QUORVEL_TEST_MAIN(IssueBranchActionsTest)

} // namespace issue_branch_actions_test

#include "test_issue_branch_actions.moc"
