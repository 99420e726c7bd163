// The board's git status over real working copies: the diff badges and upstream counts follow a
// commit made as in the terminal, in a main checkout and in a worktree, while an idle working copy
// runs no git at all; a result for a working copy the board has left is dropped.
#include "git/GitFolderWatcher.h"
#include "git/GitStatusWatcher.h"
#include "support/RecordingGit.h"
#include "support/TempGitRepo.h"
#include "support/TestMain.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QtTest>

namespace git_status_test {

using namespace quorvel;
using namespace quorvel::test;

QStringList paths(const QList<BranchDiffSummary::FileChange>& files) {
    QStringList list;
    for (const auto& file : files)
        list << file.path;
    list.sort();
    return list;
}

class GitStatusTest : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordingGit> m_git;
    std::unique_ptr<TempGitRepo> m_repo;
    QString m_worktree;

    // Waits until a refresh has finished and the watcher listens, then a little more.
    static bool settle(GitStatusWatcher& status) {
        QSignalSpy finished(&status, &GitStatusWatcher::refreshFinished);
        if (!finished.wait(10000))
            return false;
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() &&
               (status.isRefreshing() || !status.folderWatcher() || !status.folderWatcher()->isWatching()))
            QTest::qWait(20);
        return !deadline.hasExpired();
    }

private slots:
    void initTestCase() {
        QLoggingCategory::setFilterRules(QStringLiteral("com.tavrik.Quorvel.*.debug=false"));
    }

    void init() {
        m_git = std::make_unique<RecordingGit>();
        m_repo = std::make_unique<TempGitRepo>();
        m_repo->git({"checkout", "-q", "-b", "feature"});
        m_repo->commitFile("feature.txt", "one\ntwo\n", "Feature work");
        m_worktree = m_repo->root() + "/wt";
        m_repo->git({"worktree", "add", "-q", "-b", "wt-branch", m_worktree, "main"});
        m_git->clear();
    }

    void cleanup() {
        m_repo.reset();
        m_git.reset();
    }

    void aCommitInTheWorkingCopyShowsUpWhileIdleRunsNothing() {
        GitStatusWatcher status;
        status.start();
        status.update(GitIdentity{m_repo->path(), "feature"}, m_repo->path());
        QVERIFY(settle(status));
        QVERIFY(status.diffSummary());
        QCOMPARE(status.diffSummary()->baseBranch, QStringLiteral("main"));
        QCOMPARE(paths(status.diffSummary()->files), QStringList{"feature.txt"});
        QVERIFY(status.diffSummary()->uncommittedFiles.isEmpty());
        QVERIFY(!status.aheadBehind()); // no upstream yet
        QCOMPARE(status.folderWatcher()->gitDirectory(), m_repo->path() + "/.git");

        // Idle: nothing is run, however long the board sits there.
        m_git->clear();
        QTest::qWait(2500);
        QCOMPARE(m_git->calls(), QStringList());

        // A change and a commit made outside the app are picked up on their own.
        m_repo->write("notes.txt", "draft\n");
        m_repo->git({"add", "notes.txt"});
        QTRY_VERIFY_WITH_TIMEOUT(status.diffSummary() && paths(status.diffSummary()->uncommittedFiles) ==
                                                             QStringList{"notes.txt"},
                                 5000);
        m_repo->git({"commit", "-q", "-m", "Notes"});
        QTRY_VERIFY_WITH_TIMEOUT(
            paths(status.diffSummary()->files) == (QStringList{"feature.txt", "notes.txt"}), 5000);
        QVERIFY(status.diffSummary()->uncommittedFiles.isEmpty());
        m_repo->git({"push", "-q", "-u", "origin", "feature"});
        QTRY_VERIFY_WITH_TIMEOUT(status.aheadBehind() == AheadBehind{}, 5000);
        m_repo->commitFile("more.txt", "x\n", "More");
        QTRY_VERIFY_WITH_TIMEOUT((status.aheadBehind() == AheadBehind{1, 0}), 5000);

        // Once the burst is over, the working copy is idle again.
        QTest::qWait(1500);
        QTRY_VERIFY_WITH_TIMEOUT(!status.isRefreshing(), 10000);
        m_git->clear();
        QTest::qWait(2500);
        QCOMPARE(m_git->calls(), QStringList());
    }

    void aWorktreeIsWatchedThroughTheFoldersGitNames() {
        GitStatusWatcher status;
        status.start();
        status.update(GitIdentity{m_worktree, "wt-branch"}, m_worktree);
        QVERIFY(settle(status));
        QCOMPARE(status.folderWatcher()->gitDirectory(), m_repo->path() + "/.git/worktrees/wt");
        QCOMPARE(status.folderWatcher()->commonDirectory(), m_repo->path() + "/.git");
        QVERIFY(status.diffSummary());
        QVERIFY(status.diffSummary()->files.isEmpty());

        QTest::qWait(1500);
        m_git->clear();
        QTest::qWait(2000);
        QCOMPARE(m_git->calls(), QStringList());

        QFile file(m_worktree + "/wt.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("in the worktree\n");
        file.close();
        m_repo->git({"add", "wt.txt"}, m_worktree);
        m_repo->git({"commit", "-q", "-m", "Worktree work"}, m_worktree);
        QTRY_VERIFY_WITH_TIMEOUT(
            status.diffSummary() && paths(status.diffSummary()->files) == QStringList{"wt.txt"}, 5000);
    }

    void theBaseFallsBackWhenOriginHasNoDefaultBranch() {
        m_repo->git({"remote", "set-head", "origin", "-d"});
        GitStatusWatcher status;
        status.start();
        status.update(GitIdentity{m_repo->path(), "feature"}, m_repo->path());
        QVERIFY(settle(status));
        QCOMPARE(status.diffSummary()->baseBranch, QStringLiteral("origin/main"));

        m_repo->git({"update-ref", "-d", "refs/remotes/origin/main"});
        GitStatusWatcher without;
        without.start();
        without.update(GitIdentity{m_repo->path(), "feature"}, m_repo->path());
        QVERIFY(settle(without));
        QCOMPARE(without.diffSummary()->baseBranch, QStringLiteral("main"));
    }

    void aResultForAWorkingCopyLeftMeanwhileIsDropped() {
        GitStatusWatcher status;
        status.start();
        m_git->setDelay(0.5);
        QSignalSpy changed(&status, &GitStatusWatcher::statusChanged);
        QSignalSpy finished(&status, &GitStatusWatcher::refreshFinished);
        status.update(GitIdentity{m_repo->path(), "feature"}, m_repo->path());
        QTest::qWait(100);
        status.update(GitIdentity{m_worktree, "wt-branch"}, m_worktree);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 15000);
        // Only the worktree's result was applied.
        QCOMPARE(changed.count(), 1);
        QVERIFY(status.diffSummary());
        QVERIFY(status.diffSummary()->files.isEmpty());
        m_git->setDelay(0);
    }

    void noBranchClearsTheBadgesWithoutRunningGit() {
        GitStatusWatcher status;
        status.start();
        status.update(GitIdentity{m_repo->path(), "feature"}, m_repo->path());
        QVERIFY(settle(status));
        QVERIFY(status.diffSummary());
        m_git->clear();
        QSignalSpy finished(&status, &GitStatusWatcher::refreshFinished);
        status.update(GitIdentity{}, m_repo->path());
        QVERIFY(finished.count() == 1 || finished.wait(5000));
        QVERIFY(!status.diffSummary());
        QVERIFY(!status.aheadBehind());
        // Only git's folders are asked for, for the watch; no diff or count runs.
        for (const QString& call : m_git->calls())
            QVERIFY2(call.startsWith("rev-parse --absolute-git-dir"), qPrintable(call));
    }
};

QUORVEL_TEST_MAIN(GitStatusTest)

} // namespace git_status_test

#include "test_git_status.moc"
