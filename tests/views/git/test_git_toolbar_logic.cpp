// What the git toolbar shows and proposes, as tables of cases.
#include "support/TestMain.h"
#include "views/common/PlainText.h"
#include "views/git/GitToolbarLogic.h"

#include <QTextDocumentFragment>

#include <QtTest>

namespace git_toolbar_logic_test {

using namespace quorvel;
using namespace quorvel::gittoolbar;

GitHubPR pullFrom(const QString& head) {
    GitHubPR pr;
    pr.head.ref = head;
    return pr;
}

class GitToolbarLogicTest : public QObject {
    Q_OBJECT
private slots:
    void titleFromBranch_data() {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("title");
        QTest::newRow("number and words") << "feat/42-fix-login-page"
                                          << "Fix Login Page";
        QTest::newRow("no folder") << "123-add-dark-mode"
                                   << "Add Dark Mode";
        QTest::newRow("single word") << "main"
                                     << "Main";
        QTest::newRow("capitals lowered") << "fix/API-timeout"
                                          << "Api Timeout";
        QTest::newRow("digit inside a word") << "fix2-cleanup"
                                             << "Fix2 Cleanup";
        QTest::newRow("only the first number") << "12-34-x"
                                               << "34 X";
        QTest::newRow("unreadable head") << "unknown"
                                         << "Unknown";
        QTest::newRow("nested folders") << "users/ann/7-tidy--up"
                                        << "Tidy  Up";
        QTest::newRow("accents") << "feat/élan-vital"
                                 << "Élan Vital";
    }
    void titleFromBranch() {
        QFETCH(QString, branch);
        QFETCH(QString, title);
        QCOMPARE(prTitleFromBranch(branch), title);
    }

    void helpTexts_data() {
        QTest::addColumn<bool>("known");
        QTest::addColumn<qint64>("ahead");
        QTest::addColumn<qint64>("behind");
        QTest::addColumn<QString>("pull");
        QTest::addColumn<QString>("push");
        QTest::newRow("no upstream") << false << qint64(0) << qint64(0) << "Pull from remote"
                                     << "Push to remote";
        QTest::newRow("even") << true << qint64(0) << qint64(0) << "Pull from remote"
                              << "Push to remote";
        QTest::newRow("one behind") << true << qint64(0) << qint64(1) << "Pull from remote (1 commit behind)"
                                    << "Push to remote";
        QTest::newRow("three ahead") << true << qint64(3) << qint64(0) << "Pull from remote"
                                     << "Push to remote (3 commits ahead)";
        QTest::newRow("both, no cap")
            << true << qint64(1) << qint64(1234) << "Pull from remote (1234 commits behind)"
            << "Push to remote (1 commit ahead)";
    }
    void helpTexts() {
        QFETCH(bool, known);
        QFETCH(qint64, ahead);
        QFETCH(qint64, behind);
        QFETCH(QString, pull);
        QFETCH(QString, push);
        const std::optional<AheadBehind> counts =
            known ? std::optional<AheadBehind>(AheadBehind{ahead, behind}) : std::nullopt;
        QCOMPARE(pullHelpText(counts), pull);
        QCOMPARE(pushHelpText(counts), push);
    }

    void existingPullRequest() {
        ProjectLink onBranch;
        onBranch.branch = QStringLiteral("feat/12-x");
        ProjectLink withPR = onBranch;
        withPR.pullRequest = pullFrom("anything");
        ProjectLink noBranch;
        const QList<GitHubPR> open{pullFrom("other"), pullFrom("feat/12-x")};
        QVERIFY(!hasExistingPullRequest(std::nullopt, open));
        QVERIFY(hasExistingPullRequest(withPR, {}));
        QVERIFY(hasExistingPullRequest(onBranch, open));
        QVERIFY(!hasExistingPullRequest(onBranch, {pullFrom("other"), pullFrom("feat/12-X")}));
        QVERIFY(!hasExistingPullRequest(noBranch, open));
    }

    void repositoryNames() {
        QCOMPARE(ownerAndRepo(QString("octo/app")),
                 (std::optional<std::pair<QString, QString>>({"octo", "app"})));
        QCOMPARE(ownerAndRepo(QString("/octo//app/")),
                 (std::optional<std::pair<QString, QString>>({"octo", "app"})));
        for (const std::optional<QString>& bad :
             {std::optional<QString>(), std::optional<QString>("app"), std::optional<QString>("a/b/c"),
              std::optional<QString>("")})
            QVERIFY(!ownerAndRepo(bad));
        QCOMPARE(mergeBranchName("origin/main"), QStringLiteral("main"));
        QCOMPARE(mergeBranchName("release/origin/2.0"), QStringLiteral("release/2.0"));
        QCOMPARE(mergeBranchName("develop"), QStringLiteral("develop"));
    }

    void workingFolder() {
        Project project;
        project.path = QStringLiteral("/p/app");
        AgentSession inWorktree;
        inWorktree.workingDirectory = QStringLiteral("/p/app/.claude/worktrees/x");
        const AgentSession withoutFolder;
        QCOMPARE(workingDirectory(project, inWorktree), QStringLiteral("/p/app/.claude/worktrees/x"));
        QCOMPARE(workingDirectory(project, withoutFolder), QStringLiteral("/p/app"));
        QCOMPARE(workingDirectory(std::nullopt, std::nullopt), QString());
    }

    void fileListCap() {
        QList<BranchDiffSummary::FileChange> files;
        for (int i = 0; i < 6; ++i)
            files.append(
                {QStringLiteral("src/deep/file%1.cpp").arg(i), BranchDiffSummary::FileChange::Status::added});
        QCOMPARE(capFileList(files.mid(0, 5), 5).leftOut, 0);
        QCOMPARE(capFileList(files.mid(0, 5), 5).shown.size(), 5);
        const FileListCap six = capFileList(files, 5);
        QCOMPARE(six.shown.size(), 5);
        QCOMPARE(six.leftOut, 1);
        QCOMPARE(six.shown.first().path, files.first().path);
        QCOMPARE(capFileList({}, 5).leftOut, 0);
        QCOMPARE(fileName("src/deep/file1.cpp"), QStringLiteral("file1.cpp"));
        QCOMPARE(fileName("README.md"), QStringLiteral("README.md"));
        QCOMPARE(statusLetter(BranchDiffSummary::FileChange::Status::renamed), QStringLiteral("R"));
        QCOMPARE(statusLetter(BranchDiffSummary::FileChange::Status::deleted), QStringLiteral("D"));
    }

    // Branch, folder and tool names reach tooltips as they are, never as markup.
    void toolTipsShowNamesExactly() {
        for (const QString& name : {QStringLiteral("Diff to local main"), QStringLiteral("Open in R&D tool"),
                                    QStringLiteral("Diff to local <b>evil</b>"),
                                    QStringLiteral("<img src=\"file:///etc/passwd\">")}) {
            const QString tip = plainToolTip(name);
            // What a tooltip shows: rich text rendered, plain text as it is.
            const QString shown =
                Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
            QCOMPARE(shown, name);
        }
        QCOMPARE(plainToolTip("Open in gitk"), QStringLiteral("Open in gitk"));
    }

    void branchLists() {
        // The current branch joins the local list in front only when missing.
        QCOMPARE(localBranchList({"a", "b"}, QString("old")), (QStringList{"old", "a", "b"}));
        QCOMPARE(localBranchList({"a", "old"}, QString("old")), (QStringList{"a", "old"}));
        QCOMPARE(localBranchList({"a"}, std::nullopt), QStringList{"a"});

        const QStringList names{"feat/12-login", "Feature-x", "main", "café-menu"};
        QCOMPARE(filterBranches(names, " FEAT "), (QStringList{"feat/12-login", "Feature-x"}));
        QCOMPARE(filterBranches(names, "cafe"), QStringList{"café-menu"});
        QCOMPARE(filterBranches(names, "   "), names);
        QCOMPARE(filterBranches(names, "zzz"), QStringList());

        const QStringList local{"main", "fix/login"};
        QVERIFY(!canCreateBranch("", local));
        QVERIFY(!canCreateBranch("   ", local));
        QVERIFY(!canCreateBranch("  fix/login  ", local));
        QVERIFY(canCreateBranch("Main", local));
        QVERIFY(canCreateBranch("remote-only", local));
    }
};

QUORVEL_TEST_MAIN(GitToolbarLogicTest)

} // namespace git_toolbar_logic_test

#include "test_git_toolbar_logic.moc"
