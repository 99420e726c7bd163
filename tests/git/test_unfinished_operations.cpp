// Commit & Push, the default-branch merge and pull in working copies that git has left half way:
// a conflicted merge, a rebase stopped on a conflict or at an "edit", a cherry-pick, a revert, a
// stash that did not apply, and a linked worktree mid-merge. Nothing is staged, committed or
// pushed, and the message says which operation it is and how to finish it.
#include "git/GitService.h"
#include "support/RunTask.h"
#include "support/TempGitRepo.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <functional>

namespace unfinished_operations_test {

using namespace quorvel;
using test::runTask;
using test::runTaskExpecting;
using test::TempGitRepo;
using Operation = WorkingCopyState::Operation;

// Runs git where failing is expected (a command that stops on a conflict exits non-zero).
void gitMayFail(const QString& directory, const QStringList& arguments) {
    test::runProgram("git", arguments, directory);
}

// main and "other" both change a.txt and b.txt from a common base; main is checked out.
void commitBoth(const TempGitRepo& repo, const QByteArray& text, const QString& message) {
    repo.write("a.txt", text + " a\n");
    repo.write("b.txt", text + " b\n");
    repo.git({"add", "a.txt", "b.txt"});
    repo.git({"commit", "-q", "-m", message});
}

void divergingBranches(const TempGitRepo& repo) {
    commitBoth(repo, "base", "base");
    repo.git({"push", "-q", "origin", "main"});
    repo.git({"switch", "-q", "-c", "other"});
    commitBoth(repo, "other", "other change");
    repo.git({"switch", "-q", "main"});
    commitBoth(repo, "main", "main change");
}

struct Scenario {
    std::function<QString(const TempGitRepo&)> bringIntoState; // gives the folder to act in
    WorkingCopyState expected;
    QString message;
};

} // namespace unfinished_operations_test

Q_DECLARE_METATYPE(unfinished_operations_test::Scenario)

namespace unfinished_operations_test {

class UnfinishedOperationsTest : public QObject {
    Q_OBJECT

private slots:
    void nothingIsCommittedUntilTheOperationIsFinished_data() {
        QTest::addColumn<Scenario>("scenario");
        const auto work = [](const TempGitRepo& repo) { return repo.path(); };

        QTest::newRow("conflicted merge")
            << Scenario{[work](const TempGitRepo& repo) {
                            divergingBranches(repo);
                            gitMayFail(repo.path(), {"merge", "other"});
                            return work(repo);
                        },
                        {Operation::merge, 2},
                        "A merge is in progress. Resolve the conflicts in 2 files, or abort the merge "
                        "(git merge --abort)."};
        QTest::newRow("merge with every conflict marked resolved") << Scenario{
            [work](const TempGitRepo& repo) {
                divergingBranches(repo);
                gitMayFail(repo.path(), {"merge", "other"});
                repo.write("a.txt", "resolved\n");
                repo.git({"add", "a.txt", "b.txt"});
                return work(repo);
            },
            {Operation::merge, 0},
            "A merge is in progress. Finish it with git commit, or abort it (git merge --abort)."};
        QTest::newRow("rebase stopped on a conflict") << Scenario{
            [work](const TempGitRepo& repo) {
                divergingBranches(repo);
                repo.git({"switch", "-q", "other"});
                gitMayFail(repo.path(), {"rebase", "main"});
                return work(repo);
            },
            {Operation::rebase, 2},
            "A rebase is in progress. Resolve the conflicts in 2 files and continue it (git rebase "
            "--continue), or abort it (git rebase --abort)."};
        QTest::newRow("rebase stopped at an edit, nothing in conflict") << Scenario{
            [work](const TempGitRepo& repo) {
                repo.commitFile("c.txt", "c\n", "to edit");
                repo.git({"-c", "sequence.editor=sed -i -e s/^pick/edit/", "rebase", "-q", "-i", "HEAD~1"});
                repo.write("c.txt", "edited while stopped\n");
                return work(repo);
            },
            {Operation::rebase, 0},
            "A rebase is in progress. Continue it (git rebase --continue), or abort it (git "
            "rebase --abort)."};
        QTest::newRow("cherry-pick") << Scenario{
            [work](const TempGitRepo& repo) {
                divergingBranches(repo);
                gitMayFail(repo.path(), {"cherry-pick", "other"});
                return work(repo);
            },
            {Operation::cherryPick, 2},
            "A cherry-pick is in progress. Resolve the conflicts in 2 files and continue it (git "
            "cherry-pick --continue), or abort it (git cherry-pick --abort)."};
        QTest::newRow("revert") << Scenario{
            [work](const TempGitRepo& repo) {
                repo.commitFile("a.txt", "one\n", "one");
                repo.commitFile("a.txt", "two\n", "two");
                gitMayFail(repo.path(), {"revert", "--no-edit", "HEAD~1"});
                return work(repo);
            },
            {Operation::revert, 1},
            "A revert is in progress. Resolve the conflicts in 1 file and continue it (git revert "
            "--continue), or abort it (git revert --abort)."};
        QTest::newRow("a stash that did not apply") << Scenario{
            [work](const TempGitRepo& repo) {
                repo.commitFile("a.txt", "one\n", "one");
                repo.write("a.txt", "stashed\n");
                repo.git({"stash", "-q"});
                repo.commitFile("a.txt", "two\n", "two");
                gitMayFail(repo.path(), {"stash", "pop", "-q"});
                return work(repo);
            },
            {Operation::none, 1},
            "1 file has unresolved conflicts. Resolve them and mark them resolved (git add) before "
            "committing."};
        QTest::newRow("linked worktree mid-merge")
            << Scenario{[](const TempGitRepo& repo) {
                            divergingBranches(repo);
                            const QString tree = repo.root() + "/linked";
                            repo.git({"worktree", "add", "-q", "-b", "side", tree, "main"});
                            gitMayFail(tree, {"merge", "other"});
                            return tree;
                        },
                        {Operation::merge, 2},
                        "A merge is in progress. Resolve the conflicts in 2 files, or abort the merge "
                        "(git merge --abort)."};
    }

    void nothingIsCommittedUntilTheOperationIsFinished() {
        QFETCH(Scenario, scenario);
        TempGitRepo repo;
        const QString directory = scenario.bringIntoState(repo);
        repo.write("untracked.txt", "not to be staged\n");

        const std::optional<WorkingCopyState> state = runTask(GitService::workingCopyState(directory));
        QVERIFY(state);
        QCOMPARE(*state, scenario.expected);
        QCOMPARE(state->message(), scenario.message);

        const QString head = repo.git({"rev-parse", "HEAD"}, directory);
        const QString index = repo.git({"ls-files", "--stage"}, directory);
        const QString origin = repo.git({"rev-parse", "main"}, repo.originPath());
        const auto refused = [&](QCoro::Task<void> action) {
            const auto error = runTaskExpecting<UnfinishedOperationError>(std::move(action));
            QVERIFY(error);
            QCOMPARE(error->description(), scenario.message);
            QCOMPARE(QString::fromUtf8(error->what()), scenario.message);
        };
        refused(GitService::commitAndPush("Fix it", directory));
        refused(GitService::mergeDefaultBranch(directory));
        refused(GitService::pull(directory));

        // Nothing staged, committed or pushed; the operation is still there for the user.
        QCOMPARE(repo.git({"rev-parse", "HEAD"}, directory), head);
        QCOMPARE(repo.git({"ls-files", "--stage"}, directory), index);
        QCOMPARE(repo.git({"rev-parse", "main"}, repo.originPath()), origin);
        QCOMPARE(*runTask(GitService::workingCopyState(directory)), scenario.expected);
    }

    void onceFinishedTheCommitGoesThrough() {
        TempGitRepo repo;
        divergingBranches(repo);
        gitMayFail(repo.path(), {"merge", "other"});
        repo.git({"merge", "--abort"});
        QCOMPARE(*runTask(GitService::workingCopyState(repo.path())), WorkingCopyState{});
        QVERIFY(WorkingCopyState{}.message().isEmpty());

        repo.write("a.txt", "after the abort\n");
        runTask(GitService::commitAndPush("After the abort", repo.path()));
        QCOMPARE(repo.git({"log", "-1", "--format=%s"}).trimmed(), QStringLiteral("After the abort"));
        QCOMPARE(repo.git({"rev-parse", "main"}, repo.originPath()), repo.git({"rev-parse", "HEAD"}));
    }

    void outsideAWorkingCopyNothingIsKnown() {
        QTemporaryDir plain;
        QVERIFY(!runTask(GitService::workingCopyState(plain.path())));
    }
};

QUORVEL_TEST_GUILESS_MAIN(UnfinishedOperationsTest)

} // namespace unfinished_operations_test

#include "test_unfinished_operations.moc"
