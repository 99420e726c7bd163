// The git toolbar in a real board window over real repositories with a bare origin: the remote
// actions with their badges and banners, the three sheets and their direct forms, the alerts.
#include "../board/BoardFixture.h"
#include "support/TestMain.h"

#include "app/QuorvelBoardViewModel.h"
#include "git/GitStatusWatcher.h"
#include "github/GitHubService.h"
#include "support/GitHubTestServer.h"
#include "system/Preferences.h"
#include "views/common/Toast.h"
#include "views/git/BranchPicker.h"
#include "views/git/DiffBadges.h"
#include "views/git/GitActionsState.h"
#include "views/git/GitSheets.h"
#include "views/git/GitToolbar.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>

namespace git_toolbar_flows_test {

using namespace quorvel;
using namespace quorvel::test;

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

QString toastText(BoardWindow* board) {
    const auto& toast = board->gitActionsState()->currentToast();
    return toast ? toast->message : QString();
}

void writeHook(const TempGitRepo& repo, const QByteArray& script) {
    QFile hook(repo.originPath() + "/hooks/pre-receive");
    QVERIFY(hook.open(QIODevice::WriteOnly));
    hook.write(script);
    hook.close();
    hook.setPermissions(hook.permissions() | QFileDevice::ExeOwner);
}

QString originRef(const TempGitRepo& repo, const QString& ref) {
    QString out;
    runProgram("git", {"rev-parse", "--verify", "-q", ref}, repo.originPath(), &out);
    return out.trimmed();
}

class GitToolbarFlowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_bin;

    BoardWindow* boardOnFirstSession(BoardFixture& f) {
        BoardWindow* board = f.openBoard();
        if (!board)
            return nullptr;
        board->boardViewModel()->selectSession(f.session(kFirstSession), true);
        QDeadlineTimer deadline(5000);
        while (!board->gitToolbar()->inputs().session && !deadline.hasExpired())
            QTest::qWait(10);
        return board->gitToolbar()->inputs().session ? board : nullptr;
    }

private slots:
    void initTestCase() {
        m_bin = std::make_unique<QTemporaryDir>();
        installFakeAgent(*m_bin);
    }

    void remoteActionsToastAndTheBadgesFollow() {
        BoardFixture f;
        BoardWindow* board = f.openBoard();
        QVERIFY(board);
        GitToolbar* toolbar = board->gitToolbar();
        QVERIFY(toolbar);
        // No project: every git action is off, whatever the counts.
        board->boardViewModel()->selectSession(std::nullopt, true);
        QTRY_VERIFY(!toolbar->inputs().project);
        for (QToolButton* button :
             {toolbar->fetchButton(), static_cast<QToolButton*>(toolbar->pullButton()),
              static_cast<QToolButton*>(toolbar->pushButton()), toolbar->commitButton(),
              toolbar->mergeButton(), toolbar->createPRButton(), toolbar->gitToolButton()})
            QVERIFY2(!button->isEnabled(), qPrintable(button->accessibleName()));

        board->boardViewModel()->selectSession(f.session(kFirstSession), true);
        QTRY_VERIFY(toolbar->fetchButton()->isEnabled());
        QCOMPARE(toolbar->pullButton()->toolTip(), QStringLiteral("Pull from remote"));

        f.repo->pushFromElsewhere("main", "one.txt", "1\n");
        f.repo->pushFromElsewhere("main", "two.txt", "2\n");
        toolbar->fetchButton()->click();
        // While it runs, both groups are off.
        QVERIFY(!toolbar->pullButton()->isEnabled());
        QVERIFY(!toolbar->commitButton()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(toastText(board), QStringLiteral("Fetch complete"), 20000);
        auto* overlay = board->findChild<ToastOverlay*>();
        QVERIFY(overlay && overlay->banner());
        QCOMPARE(overlay->banner()->accessibleName(), QStringLiteral("Success: Fetch complete"));
        // The watcher sees git's folder change and the counts follow.
        QTRY_COMPARE_WITH_TIMEOUT(toolbar->pullButton()->count(), qint64(2), 20000);
        QCOMPARE(toolbar->pullButton()->toolTip(), QStringLiteral("Pull from remote (2 commits behind)"));
        QVERIFY(toolbar->pullButton()->isEnabled());

        toolbar->pullButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(toastText(board), QStringLiteral("Pull complete"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(toolbar->pullButton()->count(), qint64(0), 20000);
        QCOMPARE(toolbar->pullButton()->toolTip(), QStringLiteral("Pull from remote"));
        QVERIFY(QFile::exists(f.repo->path() + "/two.txt"));

        // A push the origin refuses reaches the "Error" alert with git's own text.
        writeHook(*f.repo, "#!/bin/sh\necho 'pushes are frozen' >&2\nexit 1\n");
        f.repo->commitFile("mine.txt", "mine\n", "mine");
        QTRY_COMPARE_WITH_TIMEOUT(toolbar->pushButton()->count(), qint64(1), 20000);
        QCOMPARE(toolbar->pushButton()->toolTip(), QStringLiteral("Push to remote (1 commit ahead)"));
        toolbar->pushButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(board->errorAlert(), 20000);
        QVERIFY2(board->errorAlert()->informativeText().contains("pushes are frozen"),
                 qPrintable(board->errorAlert()->informativeText()));
        QVERIFY(toolbar->pushButton()->isEnabled());

        // A second failure while the alert is up is shown in it.
        QFile::remove(f.repo->originPath() + "/hooks/pre-receive");
        writeHook(*f.repo, "#!/bin/sh\necho 'still frozen, try later' >&2\nexit 1\n");
        toolbar->pushButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(board->errorAlert()->informativeText().contains("still frozen"), 20000);
        board->errorAlert()->close();
        QTRY_VERIFY(!board->gitActionsState()->showError());
    }

    // A board that opens on the plan shows the git items once it turns to the sessions.
    void theItemsShowAfterThePlan() {
        BoardFixture f;
        f.coordinator->preferences()->setValue("boardMode", "plan");
        BoardWindow* board = f.openBoard();
        QVERIFY(board);
        QCOMPARE(board->boardMode(), BoardMode::plan);
        QVERIFY(!board->gitToolbar()->isVisible());
        board->setBoardMode(BoardMode::sessions);
        board->boardViewModel()->selectSession(f.session(kFirstSession), true);
        QTRY_VERIFY(board->gitToolbar()->isVisible());
        QTRY_VERIFY(board->gitToolbar()->fetchButton()->isVisible());
        QVERIFY(board->gitToolbar()->width() > 200);
        BranchPicker* picker = board->gitToolbar()->branchPicker();
        QVERIFY(picker->isVisible());
        // Given the room its names need, not squeezed to an older width.
        QTRY_VERIFY2(
            picker->width() >= picker->sizeHint().width(),
            qPrintable(QStringLiteral("%1 < %2").arg(picker->width()).arg(picker->sizeHint().width())));
    }

    void choosingASessionOrThePlanKeepsTheToolbarHeight() {
        BoardFixture f;
        BoardWindow* board = f.openBoard();
        QVERIFY(board);
        board->setBoardMode(BoardMode::sessions);
        auto* toolbar = board->findChild<QToolBar*>(QStringLiteral("boardToolbar"));
        QVERIFY(toolbar);
        QTRY_VERIFY(toolbar->isVisible());
        QVERIFY(!board->gitToolbar()->branchPicker()->isVisible());
        const int before = toolbar->height();
        board->boardViewModel()->selectSession(f.session(kFirstSession), true);
        QTRY_VERIFY(board->gitToolbar()->branchPicker()->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(toolbar->height(), before);
        // The plan's toolbar holds fewer, smaller items; the content under it stays put all the same.
        board->setBoardMode(BoardMode::plan);
        QTRY_VERIFY(!board->gitToolbar()->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(toolbar->height(), before);
    }

    void commitAndPushThroughTheSheetAndDirectly() {
        BoardFixture f;
        BoardWindow* board = boardOnFirstSession(f);
        QVERIFY(board);
        GitToolbar* toolbar = board->gitToolbar();
        writeHook(*f.repo, "#!/bin/sh\necho 'no pushes on Fridays' >&2\nexit 1\n");
        f.repo->write("login.txt", "fixed\n");

        toolbar->commitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(board->gitSheet(GitSheetKind::commitAndPush), 10000);
        auto* sheet = qobject_cast<CommitAndPushSheet*>(board->gitSheet(GitSheetKind::commitAndPush));
        QVERIFY(sheet);
        QVERIFY(!sheet->messageField()->text().isEmpty()); // the proposed message
        QVERIFY(!sheet->errorMessage());
        sheet->messageField()->setText("   ");
        QVERIFY(!sheet->actionButton()->isEnabled());
        sheet->messageField()->setText("  Fix the login page  ");
        QVERIFY(sheet->actionButton()->isEnabled());
        QTest::keyClick(sheet->messageField(), Qt::Key_Return);
        QVERIFY(sheet->isRunning());
        QVERIFY(!sheet->messageField()->isEnabled());
        QVERIFY(sheet->cancelButton()->isEnabled()); // stops the run (see aSlowHookIsShownAndStopped)
        QTRY_VERIFY_WITH_TIMEOUT(sheet->errorMessage(), 20000);
        QVERIFY2(sheet->errorMessage()->contains("no pushes on Fridays"), qPrintable(*sheet->errorMessage()));
        QVERIFY(sheet->isVisible());
        QCOMPARE(f.repo->git({"log", "-1", "--format=%s"}).trimmed(), QStringLiteral("Fix the login page"));
        const QString committed = f.repo->git({"rev-parse", "HEAD"}).trimmed();

        // Running it again pushes the commit the refused push left behind.
        QFile::remove(f.repo->originPath() + "/hooks/pre-receive");
        sheet->actionButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!board->gitSheet(GitSheetKind::commitAndPush), 20000);
        QCOMPARE(toastText(board), QStringLiteral("Committed & pushed"));
        QCOMPARE(originRef(*f.repo, "main"), committed);
        QCOMPARE(f.repo->git({"rev-parse", "HEAD"}).trimmed(), committed);

        // The skip toggle writes its key at once, even when the sheet is then cancelled.
        toolbar->commitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(board->gitSheet(GitSheetKind::commitAndPush), 10000);
        sheet = qobject_cast<CommitAndPushSheet*>(board->gitSheet(GitSheetKind::commitAndPush));
        sheet->skipToggle()->click();
        QVERIFY(f.coordinator->preferences()->boolean("commitAndPush.skipDialog", false));
        sheet->cancelButton()->click();
        QTRY_VERIFY(!board->gitSheet(GitSheetKind::commitAndPush));

        // Directly now: with nothing to commit and nothing to push, git's own words in "Error".
        toolbar->commitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(board->errorAlert(), 20000);
        QVERIFY(!board->gitSheet(GitSheetKind::commitAndPush));
        QVERIFY2(board->errorAlert()->informativeText().contains("nothing to commit"),
                 qPrintable(board->errorAlert()->informativeText()));
        board->errorAlert()->close();
        f.repo->write("docs.txt", "docs\n");
        toolbar->commitButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(toastText(board), QStringLiteral("Committed & pushed"), 20000);
        QCOMPARE(originRef(*f.repo, "main"), f.repo->git({"rev-parse", "HEAD"}).trimmed());
        f.coordinator->preferences()->setValue("commitAndPush.skipDialog", false);
    }

    void aSlowHookIsShownAndStopped() {
        BoardFixture f;
        BoardWindow* board = boardOnFirstSession(f);
        QVERIFY(board);
        QTemporaryDir scratch;
        const QString pidFile = scratch.filePath("hook.pid");
        QFile hook(f.repo->path() + "/.git/hooks/pre-commit");
        QVERIFY(hook.open(QIODevice::WriteOnly));
        hook.write("#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nexec sleep 60\n");
        hook.close();
        hook.setPermissions(hook.permissions() | QFileDevice::ExeOwner);
        f.repo->write("login.txt", "fixed\n");
        const QString head = f.repo->git({"rev-parse", "HEAD"});

        board->gitToolbar()->commitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(board->gitSheet(GitSheetKind::commitAndPush), 10000);
        QPointer<CommitAndPushSheet> sheet =
            qobject_cast<CommitAndPushSheet*>(board->gitSheet(GitSheetKind::commitAndPush));
        QVERIFY(!sheet->progressLabel()->isVisible());
        sheet->actionButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(sheet->progressLabel()->text(),
                                  QStringLiteral("Running the pre-commit hook…"), 20000);
        QVERIFY(sheet->progressLabel()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(QFile(pidFile).size() > 0, 10000);
        QFile pidText(pidFile);
        QVERIFY(pidText.open(QIODevice::ReadOnly));
        const QByteArray pid = pidText.readAll().trimmed();
        QVERIFY(QFile::exists("/proc/" + pid));
        QVERIFY(sheet->cancelButton()->isEnabled());

        QTest::keyClick(sheet, Qt::Key_Escape); // the same as Cancel
        QCOMPARE(sheet->progressLabel()->text(), QStringLiteral("Stopping…"));
        QVERIFY(!sheet->cancelButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet, 10000);
        QVERIFY(!board->gitSheet(GitSheetKind::commitAndPush));
        QVERIFY(!board->gitActionsState()->showError());
        const auto hookGone = [&] {
            QFile stat("/proc/" + pid + "/stat");
            return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
        };
        QTRY_VERIFY_WITH_TIMEOUT(hookGone(), 10000);
        QCOMPARE(f.repo->git({"rev-parse", "HEAD"}), head);
        QVERIFY(!QFile::exists(f.repo->path() + "/.git/index.lock"));
    }

    // Mid-merge no message is asked for: the reason comes at once, and nothing is staged.
    void noCommitMidMerge() {
        BoardFixture f;
        TempGitRepo& repo = *f.repo;
        repo.commitFile("base.txt", "base\n", "base");
        repo.git({"switch", "-q", "-c", "other"});
        repo.commitFile("base.txt", "theirs\n", "theirs");
        repo.git({"switch", "-q", "main"});
        repo.commitFile("base.txt", "ours\n", "ours");
        runProgram("git", {"merge", "other"}, repo.path());
        BoardWindow* board = boardOnFirstSession(f);
        QVERIFY(board);
        const QString index = repo.git({"ls-files", "--stage"});

        board->gitToolbar()->commitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(board->errorAlert(), 20000);
        QVERIFY(!board->gitSheet(GitSheetKind::commitAndPush));
        QCOMPARE(board->errorAlert()->informativeText(),
                 QStringLiteral("A merge is in progress. Resolve the conflicts in 1 file, or abort the merge "
                                "(git merge --abort)."));
        QCOMPARE(repo.git({"ls-files", "--stage"}), index);
    }

    void mergeTheDefaultBranch() {
        BoardFixture f;
        TempGitRepo& repo = *f.repo;
        repo.pushFromElsewhere("develop", "base.txt", "base\n");
        repo.git({"fetch", "-q", "origin"});
        repo.git({"remote", "set-head", "origin", "develop"});
        repo.git({"switch", "-q", "-c", "feature", "origin/develop"});
        BoardWindow* board = boardOnFirstSession(f);
        QVERIFY(board);
        GitToolbar* toolbar = board->gitToolbar();

        repo.write("base.txt", "local edit\n");
        toolbar->mergeButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(board->gitSheet(GitSheetKind::mergeDefaultBranch), 10000);
        auto* sheet = qobject_cast<MergeMainSheet*>(board->gitSheet(GitSheetKind::mergeDefaultBranch));
        QVERIFY(sheet);
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Merge develop"));
        QCOMPARE(sheet->explanation()->text(),
                 QStringLiteral("Fetch the latest changes from origin and merge <b>develop</b> into your "
                                "current branch."));
        sheet->actionButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(sheet->errorMessage(), 20000);
        QCOMPARE(*sheet->errorMessage(),
                 QStringLiteral("You have uncommitted changes. Commit or stash them before merging."));
        QVERIFY(sheet->actionButton()->isEnabled());

        // A conflict: the sheet goes first, then the alert; the merge is left for the git client.
        repo.git({"checkout", "-q", "--", "base.txt"});
        repo.commitFile("base.txt", "ours\n", "ours");
        repo.pushFromElsewhere("develop", "base.txt", "theirs\n");
        bool sheetGoneWhenAlertCame = false;
        connect(board->gitActionsState(), &GitActionsState::showMergeConflictAlertChanged, this,
                [&] { sheetGoneWhenAlertCame = !board->gitSheet(GitSheetKind::mergeDefaultBranch); });
        sheet->actionButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(board->mergeConflictAlert(), 20000);
        QVERIFY(sheetGoneWhenAlertCame);
        QVERIFY(!board->gitActionsState()->showError());
        QVERIFY(board->mergeConflictAlert()->informativeText().startsWith(
            "Conflicts were found when merging develop."));
        QVERIFY(QFile::exists(repo.path() + "/.git/MERGE_HEAD"));
        board->mergeConflictAlert()->close();
        repo.git({"merge", "--abort"});

        // Directly, and with no default branch recorded but origin/main there: "main".
        repo.git({"remote", "set-head", "origin", "-d"});
        f.coordinator->preferences()->setValue("mergeMain.skipDialog", true);
        repo.pushFromElsewhere("main", "fresh.txt", "fresh\n");
        QTRY_VERIFY(toolbar->mergeButton()->isEnabled());
        toolbar->mergeButton()->click();
        QTRY_VERIFY2_WITH_TIMEOUT(
            toastText(board) == QStringLiteral("Merged main"),
            qPrintable(QStringLiteral("toast \"%1\", error \"%2\", busy %3")
                           .arg(toastText(board), board->gitActionsState()->errorMessageText())
                           .arg(board->gitActionsState()->isPerformingAction())),
            20000);
        QVERIFY(!board->gitSheet(GitSheetKind::mergeDefaultBranch));
        QVERIFY(QFile::exists(repo.path() + "/fresh.txt"));
        f.coordinator->preferences()->setValue("mergeMain.skipDialog", false);
    }

    void pullRequestThroughTheSheet() {
        BoardFixture f;
        GitHubTestServer server;
        server.acceptToken("ghp_pr");
        server.addRepository("octo/app");
        const GitHubEndpoints endpoints{server.url(), server.url()};
        f.coordinator->gitHubAuthService()->setEndpoints(endpoints);
        f.coordinator->gitHubAuthService()->setCachedPAT("ghp_pr");
        f.coordinator->gitHubService()->setEndpoints(endpoints);
        TempGitRepo& repo = *f.repo;
        repo.git({"switch", "-q", "-c", "feat/42-fix-login"});
        repo.commitFile("login.txt", "fixed\n", "Fix login");
        BoardWindow* board = boardOnFirstSession(f);
        QVERIFY(board);
        GitActionsState* state = board->gitActionsState();
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");

        // Without a repository: refused in the sheet before anything is pushed or sent.
        board->gitToolbar()->createPRButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(board->gitSheet(GitSheetKind::createPullRequest), 10000);
        auto* sheet = qobject_cast<CreatePRSheet*>(board->gitSheet(GitSheetKind::createPullRequest));
        QVERIFY(sheet);
        QCOMPARE(sheet->titleField()->text(), QStringLiteral("Fix Login"));
        QCOMPARE(state->prHead(), QStringLiteral("feat/42-fix-login"));
        QCOMPARE(state->prWorkDir(), repo.path());
        QTRY_VERIFY(sheet->titleField()->hasFocus() || !QApplication::focusWidget());
        sheet->actionButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(sheet->errorMessage(), 10000);
        QCOMPARE(*sheet->errorMessage(),
                 QStringLiteral("This project isn't linked to a GitHub repository yet."));
        QVERIFY(originRef(repo, "feat/42-fix-login").isEmpty());
        QVERIFY(server.requests().isEmpty());
        sheet->cancelButton()->click();
        QTRY_VERIFY(!board->gitSheet(GitSheetKind::createPullRequest));

        // With one: GitHub refuses first (the branch stays pushed), then a retry creates it.
        state->setPrOwner("octo");
        state->setPrRepo("app");
        state->setShowCreatePRSheet(true);
        QTRY_VERIFY(board->gitSheet(GitSheetKind::createPullRequest));
        sheet = qobject_cast<CreatePRSheet*>(board->gitSheet(GitSheetKind::createPullRequest));
        sheet->titleField()->setText("  Fix the login page ");
        const QString body = QStringLiteral("\nCloses #42\nline two  ");
        sheet->descriptionField()->setPlainText(body);
        // Return in the description is a line break, not the action.
        sheet->descriptionField()->setFocus();
        QTest::keyClick(sheet->descriptionField(), Qt::Key_Return);
        QVERIFY(!sheet->isRunning());
        sheet->descriptionField()->setPlainText(body);
        // GitHub does not know the branch yet: 422.
        sheet->actionButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(sheet->errorMessage(), 20000);
        QVERIFY2(!sheet->errorMessage()->isEmpty(), "GitHub's refusal is shown");
        QCOMPARE(originRef(repo, "feat/42-fix-login"), repo.git({"rev-parse", "HEAD"}).trimmed());
        QVERIFY(!state->currentToast());
        QVERIFY2(sheet->errorMessage()->contains("Validation Failed"), qPrintable(*sheet->errorMessage()));
        server.setBranch("octo/app", "feat/42-fix-login", repo.git({"rev-parse", "HEAD"}).trimmed());

        QPointer<CreatePRSheet> running(sheet);
        sheet->actionButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!running || !running->isRunning(), 20000);
        QVERIFY2(!running, running ? qPrintable(running->errorMessage().value_or("")) : "");
        QVERIFY(!board->gitSheet(GitSheetKind::createPullRequest));
        QCOMPARE(toastText(board), QStringLiteral("Pull request created"));
        const auto posts = server.requestsTo("POST", "/repos/octo/app/pulls");
        QCOMPARE(posts.size(), 2);
        const QJsonObject sent = posts.last().json();
        QCOMPARE(sent.value("title").toString(), QStringLiteral("Fix the login page"));
        QCOMPARE(sent.value("body").toString(), body);
        QCOMPARE(sent.value("head").toString(), QStringLiteral("feat/42-fix-login"));
        QCOMPARE(sent.value("base").toString(), QStringLiteral("main"));
        QCOMPARE(recorder.urls.size(), 1);
        QVERIFY2(recorder.urls.first().toString().contains("/pull"),
                 qPrintable(recorder.urls.first().toString()));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    // A git client that cannot be started says so once, in the board, and the error is taken.
    void aMissingToolIsReportedOnce() {
        BoardFixture f;
        f.coordinator->settings()->setGitToolPath(f.home->path() + "/no/such/gitk");
        BoardWindow* board = boardOnFirstSession(f);
        QVERIFY(board);
        QToolButton* open = board->gitToolbar()->gitToolButton();
        QCOMPARE(open->accessibleName(), QStringLiteral("Open in gitk"));
        QCOMPARE(open->toolTip(), QStringLiteral("Open in gitk"));
        open->click();
        QMessageBox* alert = nullptr;
        QTRY_VERIFY((alert = board->findChild<QMessageBox*>()) && alert->isVisible());
        QCOMPARE(alert->windowTitle(), QStringLiteral("Error"));
        QVERIFY2(alert->informativeText().contains("gitk was not found at"),
                 qPrintable(alert->informativeText()));
        QVERIFY(!f.coordinator->launcher()->toolLaunchError());
        QCOMPARE(board->findChildren<QMessageBox*>().size(), 1);
        // The name follows the settings at once.
        f.coordinator->settings()->setGitToolName("tig");
        QCOMPARE(open->accessibleName(), QStringLiteral("Open in tig"));
        alert->close();
    }

    void createPRDirectlyWithoutARepositoryPushesNothing() {
        BoardFixture f;
        f.repo->git({"switch", "-q", "-c", "feature"});
        f.repo->commitFile("x.txt", "x\n", "x");
        f.coordinator->preferences()->setValue("createPR.skipDialog", true);
        BoardWindow* board = boardOnFirstSession(f);
        QVERIFY(board);
        board->gitToolbar()->createPRButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(board->errorAlert(), 20000);
        QCOMPARE(board->errorAlert()->informativeText(),
                 QStringLiteral("This project isn't linked to a GitHub repository yet."));
        QVERIFY(!board->gitSheet(GitSheetKind::createPullRequest));
        QVERIFY(originRef(*f.repo, "feature").isEmpty());
        f.coordinator->preferences()->setValue("createPR.skipDialog", false);
    }
};

QUORVEL_TEST_MAIN(GitToolbarFlowsTest)

} // namespace git_toolbar_flows_test

#include "test_git_toolbar_flows.moc"
