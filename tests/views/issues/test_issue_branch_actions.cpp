// The issue row's branch switch over real git: a checkout only when the working copy is elsewhere,
// a notice after every good switch, a local change that blocks it reported and no notice, the
// lenient form that only logs, and branch names that a shell would read as commands.
#include "support/AwaitTask.h"
#include "support/TempGitRepo.h"
#include "views/issues/IssueBranchActions.h"

#include <QFile>
#include <QtTest>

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
};

QTEST_MAIN(IssueBranchActionsTest)
#include "test_issue_branch_actions.moc"
