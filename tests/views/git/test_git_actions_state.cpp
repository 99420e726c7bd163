#include "git/GitService.h"
#include "git/MergeError.h"
#include "support/RunTask.h"
#include "support/TempGitRepo.h"
#include "support/TestMain.h"
#include "views/git/GitActionsState.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <stdexcept>

namespace git_actions_state_test {

using namespace quorvel;
using test::runTask;
using test::TempGitRepo;

QString head(const TempGitRepo& repo, const QString& directory = {}) {
    return repo.git({"rev-parse", "HEAD"}, directory).trimmed();
}

QString originMain(const TempGitRepo& repo) {
    return repo.git({"rev-parse", "main"}, repo.originPath()).trimmed();
}

// Waits for the running action to end; the busy flag must go true → false exactly once.
void waitForAction(GitActionsState& state, QSignalSpy& busy) {
    QTRY_VERIFY_WITH_TIMEOUT(!state.isPerformingAction(), 30000);
    QCOMPARE(busy.count(), 2);
    busy.clear();
}

class GitActionsStateTest : public QObject {
    Q_OBJECT

private slots:
    void remoteActionsRunInTheWorkingCopyAndToast() {
        TempGitRepo repo;
        GitActionsState state;
        QSignalSpy busy(&state, &GitActionsState::isPerformingActionChanged);

        // Two commits behind: pulled, then the counts say so.
        repo.pushFromElsewhere("main", "one.txt", "1\n");
        repo.pushFromElsewhere("main", "two.txt", "2\n");
        state.pull(repo.path());
        QVERIFY(state.isPerformingAction()); // set before the call returns
        waitForAction(state, busy);
        QVERIFY(state.currentToast());
        QCOMPARE(state.currentToast()->message, QStringLiteral("Pull complete"));
        QCOMPARE(state.currentToast()->style, GitToast::Style::success);
        QCOMPARE(head(repo), originMain(repo));
        QCOMPARE(runTask(GitService::aheadBehind(repo.path())),
                 std::optional<AheadBehind>(AheadBehind{0, 0}));

        // One ahead: pushed.
        repo.commitFile("mine.txt", "mine\n", "mine");
        state.push(repo.path());
        waitForAction(state, busy);
        QCOMPARE(state.currentToast()->message, QStringLiteral("Push complete"));
        QCOMPARE(originMain(repo), head(repo));

        // Fetched: the tracking branch moves, the working copy does not.
        repo.pushFromElsewhere("main", "three.txt", "3\n");
        const QString before = head(repo);
        state.fetch(repo.path());
        waitForAction(state, busy);
        QCOMPARE(state.currentToast()->message, QStringLiteral("Fetch complete"));
        QCOMPARE(repo.git({"rev-parse", "origin/main"}).trimmed(), originMain(repo));
        QCOMPARE(head(repo), before);
        QVERIFY(!state.showError());
        QVERIFY(!state.errorMessage());
    }

    void oneActionAtATime() {
        TempGitRepo repo;
        repo.pushFromElsewhere("main", "one.txt", "1\n");
        GitActionsState state;
        QSignalSpy busy(&state, &GitActionsState::isPerformingActionChanged);
        state.pull(repo.path());

        // Dropped while the pull runs: never run, never queued, nothing shown.
        bool ranSecond = false;
        state.runGitAction(QStringLiteral("Second"), [&ranSecond]() -> QCoro::Task<void> {
            ranSecond = true;
            co_return;
        });
        state.push(repo.path());
        QVERIFY(state.isPerformingAction());
        waitForAction(state, busy);
        QVERIFY(!ranSecond);
        QCOMPARE(state.currentToast()->message, QStringLiteral("Pull complete"));
        QCOMPARE(head(repo), originMain(repo));

        // Without a success message: no banner, and the flag still clears.
        const QUuid shown = state.currentToast()->id;
        bool ranSilent = false;
        state.runGitAction(std::nullopt, [&ranSilent]() -> QCoro::Task<void> {
            ranSilent = true;
            co_return;
        });
        waitForAction(state, busy);
        QVERIFY(ranSilent);
        QCOMPARE(state.currentToast()->id, shown);
    }

    void failuresReachTheirAlert_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("errorAlert");
        QTest::addColumn<bool>("conflictAlert");
        QTest::addColumn<QString>("message");
        QTest::newRow("pull conflict")
            << "pull conflict" << true << false << "CONFLICT (content): Merge conflict in README.md";
        QTest::newRow("no working folder")
            << "no working folder" << true << false << "Could not start git: no working folder was given";
        QTest::newRow("merge refused")
            << "uncommitted" << true << false
            << "You have uncommitted changes. Commit or stash them before merging.";
        // The conflict alert names no error: the message stays what it was.
        QTest::newRow("merge conflict") << "merge conflict" << false << true << "earlier failure";
        QTest::newRow("unexpected error type") << "runtime error" << true << false << "disk on fire";
        QTest::newRow("not even an exception")
            << "thrown int" << true << false << "The git action failed for an unknown reason.";
    }

    void failuresReachTheirAlert() {
        QFETCH(QString, failure);
        QFETCH(bool, errorAlert);
        QFETCH(bool, conflictAlert);
        QFETCH(QString, message);
        TempGitRepo repo;
        GitActionsState state;
        state.setErrorMessage(QStringLiteral("earlier failure"));
        QSignalSpy busy(&state, &GitActionsState::isPerformingActionChanged);
        const QString path = repo.path();

        if (failure == "pull conflict") {
            repo.git({"config", "pull.rebase", "false"});
            repo.commitFile("README.md", "mine\n", "mine");
            repo.pushFromElsewhere("main", "README.md", "theirs\n");
            state.pull(path);
        } else if (failure == "no working folder") {
            state.pull(QString());
        } else if (failure == "uncommitted") {
            repo.git({"switch", "-q", "-c", "feature"});
            repo.write("README.md", "unsaved\n");
            state.runGitAction(QStringLiteral("Merged main"),
                               [path] { return GitService::mergeDefaultBranch(path); });
        } else if (failure == "merge conflict") {
            state.runGitAction(QStringLiteral("Merged main"), []() -> QCoro::Task<void> {
                throw MergeError::mergeConflict();
                co_return;
            });
        } else if (failure == "runtime error") {
            state.runGitAction(QStringLiteral("Done"), []() -> QCoro::Task<void> {
                throw std::runtime_error("disk on fire");
                co_return;
            });
        } else {
            state.runGitAction(QStringLiteral("Done"), []() -> QCoro::Task<void> {
                throw 42;
                co_return;
            });
        }
        waitForAction(state, busy);
        QCOMPARE(state.showError(), errorAlert);
        QCOMPARE(state.showMergeConflictAlert(), conflictAlert);
        QVERIFY(state.errorMessage());
        QVERIFY2(state.errorMessage()->contains(message), qPrintable(*state.errorMessage()));
        QVERIFY(!state.currentToast()); // failures never toast
    }

    void windowClosedMidActionLetsGitFinish() {
        TempGitRepo repo;
        repo.pushFromElsewhere("main", "one.txt", "1\n");
        auto* state = new GitActionsState;
        state->pull(repo.path());
        delete state;
        QTRY_COMPARE_WITH_TIMEOUT(head(repo), originMain(repo), 30000);
    }

    void newerToastReplacesOlderAndKeepsItsTime() {
        GitActionsState state;
        state.showToast(QStringLiteral("Copied"), GitToast::Style::success, 1.0);
        const QUuid first = state.currentToast()->id;
        // The same text again is a new banner.
        state.showToast(QStringLiteral("Copied"), GitToast::Style::success, 1.0);
        QVERIFY(state.currentToast()->id != first);

        QTest::qWait(500);
        state.showToast(QStringLiteral("Pull complete"), GitToast::Style::success, 3.0);
        const QUuid second = state.currentToast()->id;
        QTest::qWait(900); // past the older banner's time
        QVERIFY(state.currentToast());
        QCOMPARE(state.currentToast()->id, second);
        QTRY_VERIFY_WITH_TIMEOUT(!state.currentToast(), 10000);
    }
};

QUORVEL_TEST_GUILESS_MAIN(GitActionsStateTest)

} // namespace git_actions_state_test

#include "test_git_actions_state.moc"
