#include "git/GitService.h"
#include "support/RunTask.h"
#include "support/TempGitRepo.h"
#include "support/TestMain.h"

#include <QtTest>

namespace diff_summary_test {

using namespace quorvel;
using test::runTask;
using test::TempGitRepo;
using Status = BranchDiffSummary::FileChange::Status;
using Changes = QList<BranchDiffSummary::FileChange>;

Changes sorted(Changes changes) {
    std::sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return changes;
}

class DiffSummaryTest : public QObject {
    Q_OBJECT

private slots:
    void branchFilesAndTotalsAgainstBase() {
        TempGitRepo repo;
        repo.commitFile("keep.txt", "1\n2\n3\n", "keep");
        repo.commitFile("old name.txt", "a\nb\nc\nd\ne\n", "to rename");
        repo.commitFile("gone.txt", "x\ny\n", "to delete");
        repo.git({"push", "-q", "origin", "main"});
        repo.git({"switch", "-q", "-c", "feature"});
        repo.write("keep.txt", "1\nTWO\n3\n4\n");
        repo.write("added é.txt", "new\n");
        repo.git({"mv", "old name.txt", "new name.txt"});
        repo.git({"rm", "-q", "gone.txt"});
        repo.git({"add", "-A"});
        repo.git({"commit", "-q", "-m", "feature work"});
        // A change made on the base after the branch left it is not part of the range.
        repo.git({"switch", "-q", "main"});
        repo.commitFile("later-on-main.txt", "m\n", "main moves on");
        repo.git({"switch", "-q", "feature"});

        const auto summary = runTask(GitService::branchDiffSummary("feature", "main", repo.path()));
        QVERIFY(summary);
        QCOMPARE(summary->baseBranch, QStringLiteral("main"));
        QCOMPARE(sorted(summary->files), sorted(Changes{{QString::fromUtf8("added é.txt"), Status::added},
                                                        {"gone.txt", Status::deleted},
                                                        {"keep.txt", Status::modified},
                                                        {"new name.txt", Status::renamed}}));
        QCOMPARE(summary->totalAdditions, qint64(3)); // TWO, 4, new
        QCOMPARE(summary->totalDeletions, qint64(3)); // 2, x, y
        QVERIFY(summary->uncommittedFiles.isEmpty());
        QCOMPARE(summary->uncommittedAdditions, qint64(0));
        QCOMPARE(summary->uncommittedDeletions, qint64(0));

        // The remote-tracking base works the same way.
        const auto againstOrigin =
            runTask(GitService::branchDiffSummary("feature", "origin/main", repo.path()));
        QVERIFY(againstOrigin);
        QCOMPARE(againstOrigin->files.size(), 4);
        QCOMPARE(againstOrigin->displayLabel(), QStringLiteral("Diff to local main"));
    }

    void missingBaseGivesNoSummary() {
        TempGitRepo repo;
        QVERIFY(!runTask(GitService::branchDiffSummary("main", "no-such-base", repo.path())));
        QVERIFY(!runTask(GitService::branchDiffSummary("main", "--output=/tmp/x", repo.path())));
    }

    void uncommittedChangesAndUntrackedLines() {
        TempGitRepo repo;
        repo.commitFile("tracked.txt", "a\nb\n", "tracked");
        repo.commitFile("doomed.txt", "d\n", "doomed");
        repo.commitFile("from.txt", "f\n", "to move");
        repo.write("tracked.txt", "a\nB\nc\n");          // +2 -1
        repo.git({"rm", "-q", "doomed.txt"});            // -1
        repo.git({"mv", "from.txt", "to.txt"});          // renamed, no line change
        repo.write("two words.txt", "1\n2\n3\n");        // 3 lines
        repo.write("it's é.txt", "1\n2\n");              // 2 lines
        repo.write("-n", "1\n");                         // a name that looks like an option
        repo.write("no newline.txt", "1\n2");            // the last line has no line feed: 1
        repo.write("sub dir/inner.txt", "1\n2\n3\n4\n"); // untracked folder: 4

        const auto summary = runTask(GitService::branchDiffSummary("main", "main", repo.path()));
        QVERIFY(summary);
        QVERIFY(summary->files.isEmpty());
        QCOMPARE(sorted(summary->uncommittedFiles),
                 sorted(Changes{{"-n", Status::added},
                                {"doomed.txt", Status::deleted},
                                {QString::fromUtf8("it's é.txt"), Status::added},
                                {"no newline.txt", Status::added},
                                {"sub dir/", Status::added},
                                {"to.txt", Status::renamed},
                                {"tracked.txt", Status::modified},
                                {"two words.txt", Status::added}}));
        QCOMPARE(summary->uncommittedAdditions, qint64(2 + 3 + 2 + 1 + 1 + 4));
        QCOMPARE(summary->uncommittedDeletions, qint64(2));
        QCOMPARE(runTask(GitService::uncommittedFileChanges(repo.path())), summary->uncommittedFiles);
    }

    void worktreeHasItsOwnSummary() {
        TempGitRepo repo;
        const QString worktree = repo.root() + QStringLiteral("/wt");
        repo.git({"worktree", "add", "-q", "-b", "wt-branch", worktree});
        repo.git({"config", "user.name", "T"}, worktree);
        QFile file(worktree + "/wt.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1\n2\n");
        file.close();
        repo.git({"add", "wt.txt"}, worktree);
        repo.git({"commit", "-q", "-m", "in worktree"}, worktree);
        repo.write("main-only.txt", "x\n");

        const auto summary = runTask(GitService::branchDiffSummary("wt-branch", "main", worktree));
        QVERIFY(summary);
        QCOMPARE(summary->files, (Changes{{"wt.txt", Status::added}}));
        QCOMPARE(summary->totalAdditions, qint64(2));
        QVERIFY(summary->uncommittedFiles.isEmpty()); // the main working copy's file is not here
    }

    void noUncommittedFilesMeansZeroCounts() {
        TempGitRepo repo;
        const auto summary = runTask(GitService::branchDiffSummary("main", "origin/main", repo.path()));
        QVERIFY(summary);
        QVERIFY(summary->files.isEmpty());
        QCOMPARE(summary->totalAdditions, qint64(0));
        QVERIFY(summary->uncommittedFiles.isEmpty());
        QCOMPARE(summary->uncommittedAdditions, qint64(0));
    }
};

QUORVEL_TEST_GUILESS_MAIN(DiffSummaryTest)

} // namespace diff_summary_test

#include "test_diff_summary.moc"
