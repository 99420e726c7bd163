#include "git/GitService.h"
#include "support/RunTask.h"
#include "support/TempGitRepo.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <functional>

namespace git_actions_test {

using namespace quorvel;
using test::runTask;
using test::runTaskExpecting;
using test::TempGitRepo;

QString current(const TempGitRepo& repo) {
    return repo.git({"rev-parse", "--abbrev-ref", "HEAD"}).trimmed();
}

bool originHas(const TempGitRepo& repo, const QString& branch) {
    return test::runProgram("git", {"rev-parse", "--verify", "-q", "refs/heads/" + branch},
                            repo.originPath()) == 0;
}

class GitActionsTest : public QObject {
    Q_OBJECT

private slots:
    void createAndSwitchBranches() {
        TempGitRepo repo;
        runTask(GitService::createBranch("feature/one", repo.path()));
        QCOMPARE(current(repo), QStringLiteral("feature/one"));
        runTask(GitService::checkoutBranch("main", repo.path()));
        QCOMPARE(current(repo), QStringLiteral("main"));

        // An existing name fails with git's own message.
        auto error = runTaskExpecting<ShellError>(GitService::createBranch("feature/one", repo.path()));
        QVERIFY(error);
        QCOMPARE(error->exitStatus(), 128);
        QVERIFY2(error->errorText().contains("already exists"), qPrintable(error->errorText()));

        // "-f" is refused as a branch name rather than read as an option.
        error = runTaskExpecting<ShellError>(GitService::createBranch("-f", repo.path()));
        QVERIFY(error);
        QVERIFY2(error->errorText().contains("not a valid branch name"), qPrintable(error->errorText()));
        QCOMPARE(current(repo), QStringLiteral("main"));
    }

    void branchNamesThatLookLikeOptionsOrPaths() {
        TempGitRepo repo;
        // A branch literally named "-f" (git allows it through plumbing) is switched to, not
        // taken for "--force".
        repo.git({"update-ref", "refs/heads/-f", "HEAD"});
        repo.write("README.md", "local edit\n");
        runTask(GitService::checkoutBranch("-f", repo.path()));
        QCOMPARE(current(repo), QStringLiteral("-f"));
        QFile readme(repo.path() + "/README.md");
        QVERIFY(readme.open(QIODevice::ReadOnly));
        QCOMPARE(readme.readAll(), QByteArray("local edit\n")); // "--force" would have thrown it away
        repo.git({"switch", "-q", "main"});

        // A folder that shares its name with a branch that does not exist: nothing is restored
        // over the user's edits.
        repo.commitFile("docs/guide.md", "v1\n", "docs");
        repo.write("docs/guide.md", "unsaved edit\n");
        auto error = runTaskExpecting<ShellError>(GitService::checkoutBranch("docs", repo.path()));
        QVERIFY(error);
        QFile guide(repo.path() + "/docs/guide.md");
        QVERIFY(guide.open(QIODevice::ReadOnly));
        QCOMPARE(guide.readAll(), QByteArray("unsaved edit\n"));
        guide.close();
        QCOMPARE(current(repo), QStringLiteral("main"));

        // With a branch of that name, the branch is meant.
        repo.git({"stash", "-q"});
        repo.git({"branch", "docs"});
        runTask(GitService::checkoutBranch("docs", repo.path()));
        QCOMPARE(current(repo), QStringLiteral("docs"));

        // Shell characters are part of the name, nothing more.
        error = runTaskExpecting<ShellError>(GitService::checkoutBranch("x; touch pwned", repo.path()));
        QVERIFY(error);
        QVERIFY(!QFile::exists(repo.path() + "/pwned"));
    }

    void remoteBranchIsFetchedAndTracked() {
        TempGitRepo repo;
        repo.pushFromElsewhere("feature/x", "x.txt", "x\n");
        QVERIFY(!runTask(GitService::verifyRef("origin/feature/x", repo.path())));
        runTask(GitService::fetchBranch("feature/x", repo.path()));
        QVERIFY(runTask(GitService::verifyRef("origin/feature/x", repo.path())));

        // A name that only exists on origin becomes a local branch tracking it.
        runTask(GitService::checkoutBranch("feature/x", repo.path()));
        QCOMPARE(current(repo), QStringLiteral("feature/x"));
        QCOMPARE(repo.git({"rev-parse", "--abbrev-ref", "feature/x@{u}"}).trimmed(),
                 QStringLiteral("origin/feature/x"));

        auto error = runTaskExpecting<ShellError>(GitService::fetchBranch("no-such-branch", repo.path()));
        QVERIFY(error);
        QVERIFY2(error->errorText().contains("couldn't find remote ref"), qPrintable(error->errorText()));

        // A name with a colon cannot become a refspec that writes some other ref.
        error = runTaskExpecting<ShellError>(GitService::fetchBranch("feature/x:main", repo.path()));
        QVERIFY(error);
        QVERIFY(!runTask(GitService::verifyRef("refs/remotes/origin/feature/x:main", repo.path())));
    }

    void pushWithAndWithoutUpstream() {
        TempGitRepo repo;
        repo.git({"switch", "-q", "-c", "feature/it's-x"});
        repo.commitFile("x", "x", "work");
        // No upstream yet: git says so (in the C locale, whatever the user's language) and the
        // branch is pushed to origin with tracking.
        qputenv("LANGUAGE", "de");
        runTask(GitService::pushCurrentBranch(repo.path()));
        qunsetenv("LANGUAGE");
        QVERIFY(originHas(repo, "feature/it's-x"));
        QCOMPARE(repo.git({"rev-parse", "--abbrev-ref", "feature/it's-x@{u}"}).trimmed(),
                 QStringLiteral("origin/feature/it's-x"));

        // With an upstream, a plain push.
        repo.commitFile("y", "y", "more");
        runTask(GitService::pushCurrentBranch(repo.path()));
        QCOMPARE(repo.git({"rev-parse", "HEAD"}),
                 repo.git({"rev-parse", "feature/it's-x"}, repo.originPath()));
    }

    void rejectedPushIsThrownAsItIs() {
        TempGitRepo repo;
        repo.pushFromElsewhere("main", "theirs.txt", "theirs\n");
        repo.commitFile("mine.txt", "mine\n", "mine");
        const auto error = runTaskExpecting<ShellError>(GitService::pushCurrentBranch(repo.path()));
        QVERIFY(error);
        QCOMPARE(error->kind(), ShellError::Kind::nonZeroExit);
        QVERIFY2(error->errorText().contains("rejected"), qPrintable(error->errorText()));
        QVERIFY(repo.git({"rev-parse", "HEAD"}) != repo.git({"rev-parse", "main"}, repo.originPath()));
    }

    void commitAndPushKeepsTheMessageExactly() {
        TempGitRepo repo;
        repo.write("new file é.txt", "1\n");
        repo.write("README.md", "changed\n");
        const QString message =
            QStringLiteral("-m Don't panic: \"$(touch pwned)\" `id` $HOME\n\nSecond line; #12");
        runTask(GitService::commitAndPush(message, repo.path()));
        QCOMPARE(repo.git({"log", "-1", "--format=%B"}).trimmed(), message);
        QCOMPARE(repo.git({"status", "--porcelain"}), QString());
        QCOMPARE(repo.git({"rev-parse", "HEAD"}), repo.git({"rev-parse", "main"}, repo.originPath()));
        QVERIFY(!QFile::exists(repo.path() + "/pwned"));
    }

    void commitAndPushWithNothingToCommitDoesNotPush() {
        TempGitRepo repo;
        repo.git({"switch", "-q", "-c", "idle"});
        const auto error = runTaskExpecting<ShellError>(GitService::commitAndPush("nothing", repo.path()));
        QVERIFY(error);
        QCOMPARE(error->exitStatus(), 1);
        // git says so on standard output only; that is the message shown.
        QVERIFY2(error->errorText().contains("nothing to commit"), qPrintable(error->errorText()));
        QVERIFY(!originHas(repo, "idle"));
    }

    // A commit whose push failed is pushed by the next try, without a second (empty) commit;
    // once everything is on origin, a further try reports git's own "nothing to commit".
    void commitAndPushRetriesThePushAfterARefusal() {
        TempGitRepo repo;
        const QString hook = repo.originPath() + "/hooks/pre-receive";
        QFile script(hook);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho 'refused by policy' >&2\nexit 1\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        repo.write("work.txt", "work\n");
        const auto refused = runTaskExpecting<ShellError>(GitService::commitAndPush("Work", repo.path()));
        QVERIFY(refused);
        QVERIFY2(refused->errorText().contains("refused by policy"), qPrintable(refused->errorText()));
        const QString committed = repo.git({"rev-parse", "HEAD"});
        QCOMPARE(repo.git({"log", "-1", "--format=%s"}).trimmed(), QStringLiteral("Work"));

        QVERIFY(QFile::remove(hook));
        runTask(GitService::commitAndPush("Work", repo.path()));
        QCOMPARE(repo.git({"rev-parse", "HEAD"}), committed);
        QCOMPARE(repo.git({"rev-parse", "main"}, repo.originPath()), committed);

        const auto nothing = runTaskExpecting<ShellError>(GitService::commitAndPush("Again", repo.path()));
        QVERIFY(nothing);
        QVERIFY2(nothing->errorText().contains("nothing to commit"), qPrintable(nothing->errorText()));
        QCOMPARE(repo.git({"rev-parse", "HEAD"}), committed);
    }

    void pullBringsInWhatOthersPushed() {
        TempGitRepo repo;
        repo.pushFromElsewhere("main", "one.txt", "1\n");
        repo.pushFromElsewhere("main", "two.txt", "2\n");
        runTask(GitService::fetch(repo.path()));
        QCOMPARE(runTask(GitService::aheadBehind(repo.path())),
                 std::optional<AheadBehind>(AheadBehind{0, 2}));

        runTask(GitService::pull(repo.path()));
        QCOMPARE(runTask(GitService::aheadBehind(repo.path())),
                 std::optional<AheadBehind>(AheadBehind{0, 0}));
        QCOMPARE(repo.git({"rev-parse", "HEAD"}), repo.git({"rev-parse", "main"}, repo.originPath()));
        QVERIFY(QFile::exists(repo.path() + "/one.txt"));
        QVERIFY(QFile::exists(repo.path() + "/two.txt"));
    }

    void fetchUpdatesTrackingBranchesOnly() {
        TempGitRepo repo;
        repo.pushFromElsewhere("main", "theirs.txt", "theirs\n");
        repo.pushFromElsewhere("feature/new", "new.txt", "new\n");
        const QString head = repo.git({"rev-parse", "HEAD"});
        runTask(GitService::fetch(repo.path()));
        QVERIFY(runTask(GitService::verifyRef("origin/feature/new", repo.path())));
        QCOMPARE(repo.git({"rev-parse", "origin/main"}), repo.git({"rev-parse", "main"}, repo.originPath()));
        QCOMPARE(repo.git({"rev-parse", "HEAD"}), head);
        QVERIFY(!QFile::exists(repo.path() + "/theirs.txt"));

        // An origin that is gone: git's own message.
        repo.git({"remote", "set-url", "origin", repo.root() + "/no-such-origin"});
        const auto error = runTaskExpecting<ShellError>(GitService::fetch(repo.path()));
        QVERIFY(error);
        QCOMPARE(error->kind(), ShellError::Kind::nonZeroExit);
        QVERIFY2(error->errorText().contains("no-such-origin"), qPrintable(error->errorText()));
    }

    void pullThatCannotMergeReportsGitsText_data() {
        QTest::addColumn<QString>("pullRebase");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("mergeInProgress");
        // With a merge configured, the conflict is left for the user's git client; git tells it
        // on standard output only.
        QTest::newRow("merge: conflict") << "false"
                                         << "CONFLICT (content): Merge conflict in README.md" << true;
        // git refuses to choose between merge and rebase on its own.
        QTest::newRow("not configured: divergent") << ""
                                                   << "divergent branches" << false;
    }

    void pullThatCannotMergeReportsGitsText() {
        QFETCH(QString, pullRebase);
        QFETCH(QString, expected);
        QFETCH(bool, mergeInProgress);
        TempGitRepo repo;
        if (!pullRebase.isEmpty())
            repo.git({"config", "pull.rebase", pullRebase});
        repo.commitFile("README.md", "mine\n", "mine");
        repo.pushFromElsewhere("main", "README.md", "theirs\n");
        const QString head = repo.git({"rev-parse", "HEAD"});
        const auto error = runTaskExpecting<ShellError>(GitService::pull(repo.path()));
        QVERIFY(error);
        QCOMPARE(error->kind(), ShellError::Kind::nonZeroExit);
        QVERIFY2(error->description().contains(expected), qPrintable(error->description()));
        QCOMPARE(QFile::exists(repo.path() + "/.git/MERGE_HEAD"), mergeInProgress);
        QCOMPARE(repo.git({"rev-parse", "HEAD"}), head);
    }

    void noWorkingFolderNeverReachesGit_data() {
        QTest::addColumn<bool>("missing");
        QTest::newRow("empty") << false;
        QTest::newRow("missing") << true;
    }

    // git would otherwise run in the process's own folder: here a working copy with a change
    // that a commit, a pull or a push must not touch.
    void noWorkingFolderNeverReachesGit() {
        QFETCH(bool, missing);
        TempGitRepo repo;
        TempGitRepo cwd;
        cwd.write("README.md", "unsaved\n");
        cwd.pushFromElsewhere("main", "theirs.txt", "theirs\n");
        const QString directory = missing ? repo.root() + "/gone" : QString();
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(cwd.path()));
        const QString head = cwd.git({"rev-parse", "HEAD"});

        const QList<QPair<QString, std::function<QCoro::Task<void>()>>> actions{
            {"fetch", [&] { return GitService::fetch(directory); }},
            {"pull", [&] { return GitService::pull(directory); }},
            {"push", [&] { return GitService::pushCurrentBranch(directory); }},
            {"commit and push", [&] { return GitService::commitAndPush("x", directory); }},
            {"create branch", [&] { return GitService::createBranch("elsewhere", directory); }},
            {"merge", [&] { return GitService::mergeDefaultBranch(directory); }},
        };
        for (const auto& [name, action] : actions) {
            const auto error = runTaskExpecting<ShellError>(action());
            QVERIFY2(error, qPrintable(name));
            QCOMPARE(error->kind(), ShellError::Kind::launchFailed);
            QVERIFY2(error->description().startsWith("Could not start git: "),
                     qPrintable(error->description()));
        }
        QVERIFY(!runTask(GitService::currentBranch(directory)));
        QCOMPARE(runTask(GitService::changedFileCount(directory)), 0);
        QVERIFY(QDir::setCurrent(before));

        QCOMPARE(cwd.git({"rev-parse", "HEAD"}), head);
        QCOMPARE(cwd.git({"status", "--porcelain"}).trimmed(), QStringLiteral("M README.md"));
        QCOMPARE(cwd.git({"branch", "--list", "elsewhere"}), QString());
        QCOMPARE(cwd.git({"rev-parse", "origin/main"}), head); // nothing was fetched
    }

    void mergeRefusesOnTheDefaultBranchOrWithChanges() {
        TempGitRepo repo;
        repo.pushFromElsewhere("main", "theirs.txt", "theirs\n");
        const QString before = repo.git({"rev-parse", "origin/main"});

        auto merge = runTaskExpecting<MergeError>(GitService::mergeDefaultBranch(repo.path()));
        QVERIFY(merge);
        QCOMPARE(merge->kind(), MergeError::Kind::alreadyOnDefaultBranch);
        QCOMPARE(merge->description(),
                 QStringLiteral("You are already on main. Switch to a feature branch first."));

        repo.git({"switch", "-q", "-c", "feature"});
        repo.write("untracked.txt", "u\n");
        merge = runTaskExpecting<MergeError>(GitService::mergeDefaultBranch(repo.path()));
        QVERIFY(merge);
        QCOMPARE(merge->kind(), MergeError::Kind::uncommittedChanges);
        QCOMPARE(merge->description(),
                 QStringLiteral("You have uncommitted changes. Commit or stash them before merging."));
        QCOMPARE(repo.git({"rev-parse", "origin/main"}), before); // nothing was fetched
    }

    void mergeBringsInTheDefaultBranch() {
        TempGitRepo repo;
        repo.git({"switch", "-q", "-c", "feature"});
        repo.commitFile("mine.txt", "mine\n", "mine");
        repo.pushFromElsewhere("main", "theirs.txt", "theirs\n");
        runTask(GitService::mergeDefaultBranch(repo.path()));
        QVERIFY(QFile::exists(repo.path() + "/theirs.txt"));
        QCOMPARE(current(repo), QStringLiteral("feature"));
        QCOMPARE(repo.git({"rev-list", "--count", "HEAD"}).trimmed(),
                 QStringLiteral("4")); // with the merge commit
    }

    void mergeUsesTheWholeDefaultBranchName() {
        TempGitRepo repo;
        repo.pushFromElsewhere("release/2.0", "release.txt", "r\n");
        repo.git({"fetch", "-q", "origin"});
        repo.git({"remote", "set-head", "origin", "release/2.0"});
        repo.git({"switch", "-q", "-c", "feature"});
        runTask(GitService::mergeDefaultBranch(repo.path()));
        QVERIFY(QFile::exists(repo.path() + "/release.txt"));
    }

    void mergeWithoutKnownDefaultBranchMergesMain() {
        TempGitRepo repo;
        repo.git({"remote", "set-head", "origin", "--delete"});
        repo.git({"switch", "-q", "-c", "feature"});
        repo.pushFromElsewhere("main", "theirs.txt", "theirs\n");
        runTask(GitService::mergeDefaultBranch(repo.path()));
        QVERIFY(QFile::exists(repo.path() + "/theirs.txt"));
    }

    void mergeConflictIsLeftInProgress() {
        TempGitRepo repo;
        repo.git({"switch", "-q", "-c", "feature"});
        repo.commitFile("README.md", "mine\n", "mine");
        repo.pushFromElsewhere("main", "README.md", "theirs\n");
        const auto merge = runTaskExpecting<MergeError>(GitService::mergeDefaultBranch(repo.path()));
        QVERIFY(merge);
        QCOMPARE(merge->kind(), MergeError::Kind::mergeConflict);
        QCOMPARE(merge->description(),
                 QStringLiteral(
                     "Merge conflicts were found. Resolve them in your git client, then commit the result."));
        QVERIFY(QFile::exists(repo.path() + "/.git/MERGE_HEAD"));
    }

    void mergeRefusedByGitThrowsGitsError() {
        TempGitRepo repo;
        // origin's main replaced by a history that shares nothing with ours.
        const QString other = repo.cloneElsewhere("unrelated");
        repo.git({"switch", "-q", "--orphan", "fresh"}, other);
        repo.git({"commit", "-q", "--allow-empty", "-m", "unrelated root"}, other);
        repo.git({"push", "-q", "-f", "origin", "fresh:main"}, other);
        repo.git({"switch", "-q", "-c", "feature"});
        const auto error = runTaskExpecting<ShellError>(GitService::mergeDefaultBranch(repo.path()));
        QVERIFY(error);
        QVERIFY2(error->errorText().contains("unrelated histories"), qPrintable(error->errorText()));
        QVERIFY(!QFile::exists(repo.path() + "/.git/MERGE_HEAD"));
    }
};

QUORVEL_TEST_GUILESS_MAIN(GitActionsTest)

} // namespace git_actions_test

#include "test_git_actions.moc"
