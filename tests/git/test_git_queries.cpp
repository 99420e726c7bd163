#include "git/GitCommand.h"
#include "git/GitService.h"
#include "support/RecordingGit.h"
#include "support/RunTask.h"
#include "support/TempGitRepo.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace git_queries_test {

using namespace quorvel;
using test::runTask;
using test::TempGitRepo;

class GitQueriesTest : public QObject {
    Q_OBJECT

private slots:
    void changedFilesAndTheirFolder() {
        TempGitRepo repo;
        const QStringList tracked{"Sources/App/a.c", "Sources/App/b.c", "Sources/App/c c.c",
                                  "Sources/Lib/d.c"};
        for (const QString& path : tracked) {
            repo.commitFile(path, "1\n", "add " + path);
            repo.write(path, "2\n");
        }
        repo.write("README.md", "changed\n");
        repo.git({"add", "Sources/App/a.c"}); // staged and unstaged paths count alike
        QCOMPARE(runTask(GitService::changedFileCount(repo.path())), qint64(5));
        QCOMPARE(runTask(GitService::mostChangedDirectory(repo.path())), std::optional<QString>("App"));
        QCOMPARE(runTask(generateCommitMessage(repo.path(), 42)),
                 QStringLiteral("Update #42: 5 files in App"));

        // An untracked folder is one entry, "newdir/"; several top-level folders name the top one.
        repo.write("newdir/x/1", "1\n");
        repo.write("newdir/x/2", "2\n");
        QCOMPARE(runTask(GitService::changedFileCount(repo.path())), qint64(6));
        QCOMPARE(runTask(GitService::mostChangedDirectory(repo.path())), std::optional<QString>("Sources"));
    }

    void cleanAndNonRepositoryDirectoriesGiveNeutralResults() {
        TempGitRepo repo;
        QCOMPARE(runTask(GitService::changedFileCount(repo.path())), qint64(0));
        QCOMPARE(runTask(GitService::mostChangedDirectory(repo.path())), std::optional<QString>());
        QCOMPARE(runTask(GitService::hasUncommittedChanges(repo.path())), false);
        QCOMPARE(runTask(generateCommitMessage(repo.path(), std::nullopt)), QStringLiteral("Update"));

        QTemporaryDir plain;
        const QString missing = plain.path() + QStringLiteral("/missing");
        for (const QString& dir : {plain.path(), missing}) {
            QCOMPARE(runTask(GitService::changedFileCount(dir)), qint64(0));
            QCOMPARE(runTask(GitService::mostChangedDirectory(dir)), std::optional<QString>());
            QCOMPARE(runTask(GitService::hasUncommittedChanges(dir)), false);
            QVERIFY(runTask(GitService::recentCommits(dir, 10)).isEmpty());
            QVERIFY(runTask(GitService::localBranches(dir, 10)).isEmpty());
            QCOMPARE(runTask(GitService::remoteURL(dir, "origin")), std::optional<QString>());
            QCOMPARE(runTask(GitService::defaultBranch(dir)), std::optional<QString>());
            QCOMPARE(runTask(GitService::currentBranch(dir)), std::optional<QString>());
            QCOMPARE(runTask(GitService::aheadBehind(dir)), std::optional<AheadBehind>());
            QCOMPARE(runTask(GitService::verifyRef("HEAD", dir)), false);
            QCOMPARE(runTask(generateCommitMessage(dir, 7)), QStringLiteral("Update #7"));
        }
    }

    void untrackedFileIsAnUncommittedChange() {
        TempGitRepo repo;
        repo.write("new file é.txt", "x\n");
        QCOMPARE(runTask(GitService::hasUncommittedChanges(repo.path())), true);
    }

    void issueNumbersOfRecentCommits() {
        TempGitRepo repo;
        repo.commitFile("a", "1", "Fix #12 and #7");
        repo.commitFile("b", "2", "Again #12");
        repo.commitFile("c", "3", "Huge #123456789012345678901234567890");
        QCOMPARE(runTask(GitService::issueNumbersInRecentCommits(repo.path(), 10)), (QSet<qint64>{7, 12}));
        // Only the newest `count` commits are read.
        QCOMPARE(runTask(GitService::issueNumbersInRecentCommits(repo.path(), 2)), (QSet<qint64>{12}));
        const QStringList commits = runTask(GitService::recentCommits(repo.path(), 2));
        QCOMPARE(commits.size(), 2);
        QVERIFY2(commits.first().endsWith(QStringLiteral(" Huge #123456789012345678901234567890")),
                 qPrintable(commits.first()));
    }

    void branchListsNewestFirstWithWholeNames() {
        TempGitRepo repo;
        repo.git({"branch", "older"});
        repo.git({"switch", "-q", "-c", "feature/x"});
        repo.commitFile("f", "f", "feature work");
        repo.git({"push", "-q", "origin", "feature/x", "older"});
        repo.git({"tag", "older"}); // a tag of the same name must not turn it into "heads/older"
        repo.git({"switch", "-q", "main"});

        const QStringList local = runTask(GitService::localBranches(repo.path(), 10));
        QCOMPARE(local.first(), QStringLiteral("feature/x"));
        QCOMPARE(QSet<QString>(local.cbegin(), local.cend()), (QSet<QString>{"feature/x", "main", "older"}));
        QCOMPARE(runTask(GitService::localBranches(repo.path(), 1)), QStringList{"feature/x"});

        const QStringList remote = runTask(GitService::remoteBranches(repo.path(), 10));
        QCOMPARE(remote.first(), QStringLiteral("feature/x"));
        QCOMPARE(QSet<QString>(remote.cbegin(), remote.cend()),
                 (QSet<QString>{"feature/x", "main", "older"}));
        QCOMPARE(runTask(GitService::localBranches(repo.path(), 0)), QStringList{});
    }

    void remoteAddressAndCurrentBranch() {
        TempGitRepo repo;
        QCOMPARE(runTask(GitService::remoteURL(repo.path(), "origin")),
                 std::optional<QString>(repo.originPath()));
        QCOMPARE(runTask(GitService::remoteURL(repo.path(), "upstream")), std::optional<QString>());
        QCOMPARE(runTask(GitService::remoteURL(repo.path(), "--help")), std::optional<QString>());
        QCOMPARE(runTask(GitService::currentBranch(repo.path())), std::optional<QString>("main"));
    }

    void defaultBranchKeepsItsWholeName() {
        TempGitRepo repo;
        QCOMPARE(runTask(GitService::defaultBranch(repo.path())), std::optional<QString>("main"));
        repo.git({"push", "-q", "origin", "main:release/2.0"});
        repo.git({"fetch", "-q", "origin"});
        repo.git({"remote", "set-head", "origin", "release/2.0"});
        QCOMPARE(runTask(GitService::defaultBranch(repo.path())), std::optional<QString>("release/2.0"));
        repo.git({"remote", "set-head", "origin", "--delete"});
        QCOMPARE(runTask(GitService::defaultBranch(repo.path())), std::optional<QString>());
    }

    void aheadBehindAgainstUpstream() {
        TempGitRepo repo;
        QCOMPARE(runTask(GitService::aheadBehind(repo.path())),
                 std::optional<AheadBehind>(AheadBehind{0, 0}));

        const QString other = repo.cloneElsewhere("other");
        repo.git({"commit", "-q", "--allow-empty", "-m", "theirs 1"}, other);
        repo.git({"commit", "-q", "--allow-empty", "-m", "theirs 2"}, other);
        repo.git({"push", "-q", "origin", "main"}, other);
        repo.commitFile("mine", "1", "mine");
        repo.git({"fetch", "-q", "origin"});
        QCOMPARE(runTask(GitService::aheadBehind(repo.path())),
                 std::optional<AheadBehind>(AheadBehind{1, 2}));

        repo.git({"switch", "-q", "-c", "no-upstream"});
        QCOMPARE(runTask(GitService::aheadBehind(repo.path())), std::optional<AheadBehind>());
    }

    void verifyRefTakesTheReferenceAsOneName() {
        TempGitRepo repo;
        repo.git({"update-ref", "refs/heads/-f", "HEAD"});
        QVERIFY(runTask(GitService::verifyRef("origin/main", repo.path())));
        QVERIFY(runTask(GitService::verifyRef("-f", repo.path())));
        QVERIFY(!runTask(GitService::verifyRef("nope", repo.path())));
        QVERIFY(!runTask(GitService::verifyRef("it's; touch pwned", repo.path())));
        QVERIFY(!runTask(GitService::verifyRef("--all", repo.path())));
        QVERIFY(!QFile::exists(repo.path() + QStringLiteral("/pwned")));
    }

    void worktreeFoldersOnly() {
        TempGitRepo repo;
        QVERIFY(GitService::listWorktrees(repo.path()).isEmpty());
        repo.git({"worktree", "add", "-q", "-b", "wt-branch",
                  repo.path() + QStringLiteral("/.claude/worktrees/wt one")});
        QVERIFY(QDir().mkpath(repo.path() + QStringLiteral("/.claude/worktrees/.hidden")));
        repo.write(".claude/worktrees/notes.txt", "not a folder");
        auto entries = GitService::listWorktrees(repo.path());
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });
        const QString base = repo.path() + QStringLiteral("/.claude/worktrees/");
        QCOMPARE(entries, (QList<GitService::WorktreeEntry>{{".hidden", base + ".hidden"},
                                                            {"wt one", base + "wt one"}}));
        // The worktree is a working copy of its own.
        QCOMPARE(runTask(GitService::currentBranch(base + "wt one")), std::optional<QString>("wt-branch"));
    }

    void gitChildrenGetTheFixedEnvironment() {
        TempGitRepo repo;
        test::RecordingGit recorder;
        qputenv("LC_ALL", "de_DE.UTF-8");
        runTask(GitService::changedFileCount(repo.path()));
        qunsetenv("LC_ALL");
        const QStringList calls = recorder.calls();
        QCOMPARE(calls.size(), 1);
        QVERIFY2(calls.first().endsWith(
                     QStringLiteral("| LC_ALL=C GIT_TERMINAL_PROMPT=0 GIT_OPTIONAL_LOCKS=0 stdin=closed")),
                 qPrintable(calls.first()));
    }

    void identicalQueriesShareOneRunningGit() {
        TempGitRepo repo;
        repo.write("a/b/c", "x\n");
        test::RecordingGit recorder;
        recorder.setDelay(0.2);
        QList<qint64> counts;
        std::optional<QString> url;
        int finished = 0;
        // Capture-less coroutines: what they use comes in as parameters, kept in the frame.
        auto count = [](QString path, QList<qint64>* out, int* done) -> QCoro::Task<> {
            const qint64 changed = co_await GitService::changedFileCount(path);
            out->append(changed);
            ++*done;
        };
        auto remote = [](QString path, std::optional<QString>* out, int* done) -> QCoro::Task<> {
            const QString origin = QStringLiteral("origin");
            *out = co_await GitService::remoteURL(path, origin);
            ++*done;
        };
        auto first = count(repo.path(), &counts, &finished);
        auto second = count(repo.path(), &counts, &finished);
        auto third = count(repo.path(), &counts, &finished);
        auto fourth = remote(repo.path(), &url, &finished);
        QTRY_COMPARE_WITH_TIMEOUT(finished, 4, 20000);
        QCOMPARE(counts, (QList<qint64>{1, 1, 1}));
        QCOMPARE(url, std::optional<QString>(repo.originPath()));
        const QStringList calls = recorder.calls();
        QCOMPARE(calls.size(), 2); // one status for the three callers, one remote lookup
        QCOMPARE(calls.filter(QStringLiteral("status --porcelain")).size(), 1);

        // Once it has ended, the next call runs git again.
        recorder.setDelay(0);
        QCOMPARE(runTask(GitService::changedFileCount(repo.path())), qint64(1));
        QCOMPARE(recorder.calls().size(), 3);
    }

    // A git that does not answer (a hung mount, a held lock) ends at the time limit and gives
    // nothing, so whatever waits on it goes on; the next query runs git anew.
    void aQueryThatHangsEndsAtItsTimeLimit() {
        TempGitRepo repo;
        const std::chrono::milliseconds saved = gitcommand::queryTimeLimit();
        gitcommand::setQueryTimeLimit(std::chrono::milliseconds(500));
        test::RecordingGit recorder;
        recorder.setDelay(120);
        QCOMPARE(runTask(GitService::currentBranch(repo.path())), std::optional<QString>());
        recorder.setDelay(0);
        gitcommand::setQueryTimeLimit(saved);
        QCOMPARE(runTask(GitService::currentBranch(repo.path())), std::optional<QString>("main"));
        QCOMPARE(recorder.calls().size(), 2);
    }
};

QUORVEL_TEST_GUILESS_MAIN(GitQueriesTest)

} // namespace git_queries_test

#include "test_git_queries.moc"
