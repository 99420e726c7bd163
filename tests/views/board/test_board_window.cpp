// The board window on a real coordinator: a fake HOME with real-shaped agent files, a fake
// "claude" on the PATH that records each start and writes its session into the history as the
// real agent does, real terminals and a real git working copy.
#include "BoardFixture.h"
#include "support/TestMain.h"

#include "app/MenuBarViewModel.h"
#include "git/GitFolderWatcher.h"
#include "git/GitStatusWatcher.h"
#include "model/SessionKey.h"
#include "sessions/LinkResolver.h"
#include "sessions/SessionMonitor.h"
#include "support/AgentHomeBuilder.h"
#include "support/AwaitTask.h"
#include "support/RecordingGit.h"
#include "support/TempGitRepo.h"
#include "support/TempHome.h"
#include "system/Preferences.h"
#include "terminal/EmbeddedTerminalManager.h"
#include "terminal/EmbeddedTerminalView.h"
#include "terminal/SessionDetailView.h"
#include "views/board/BoardToolbar.h"
#include "views/board/BoardWindow.h"
#include "views/board/SessionPane.h"
#include "views/board/sidebar/SidebarListModel.h"
#include "views/board/sidebar/SidebarListView.h"
#include "views/board/sidebar/SidebarView.h"
#include "views/common/EmptyState.h"
#include "views/git/BranchPicker.h"
#include "views/git/GitActionsState.h"
#include "views/git/GitPopover.h"
#include "views/git/GitToolbar.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace board_window_test {

using namespace quorvel;
using namespace quorvel::test;

QStringList visibleToolbarButtons(BoardToolbar* toolbar) {
    QStringList names;
    for (QAction* action : toolbar->actions()) {
        if (!action->isVisible())
            continue;
        if (QWidget* widget = toolbar->widgetForAction(action)) {
            if (auto* button = qobject_cast<QToolButton*>(widget))
                names << button->accessibleName();
            else
                for (QToolButton* button : widget->findChildren<QToolButton*>())
                    names << button->accessibleName();
        }
    }
    return names;
}

// Takes the URLs the desktop would open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// The sidebar row whose visible title is `title`, if any.
QModelIndex rowTitled(SidebarView* sidebar, const QString& title) {
    QAbstractItemModel* model = sidebar->listView()->model();
    for (int s = 0; s < model->rowCount(); ++s) {
        const QModelIndex section = model->index(s, 0);
        for (int r = 0; r < model->rowCount(section); ++r)
            if (model->index(r, 0, section).data(Qt::AccessibleTextRole).toString() == title)
                return model->index(r, 0, section);
    }
    return {};
}

class BoardWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_bin;
    std::unique_ptr<BoardFixture> m_f;

    // The board, showing a new agent that writes no session while the hold file exists.
    struct HeldLaunch {
        BoardWindow* board = nullptr;
        QString key;
        TerminalEmulatorView* terminal = nullptr;
    };
    QString holdFile() const { return m_f->home->filePath(QStringLiteral("agent-hold")); }
    std::optional<HeldLaunch> startHeldLaunch() {
        HeldLaunch launch;
        launch.board = m_f->openBoard();
        QFile hold(holdFile());
        if (!launch.board || !hold.open(QIODevice::WriteOnly))
            return std::nullopt;
        hold.close();
        launch.board->boardViewModel()->startNewSessionInFolder(m_f->repo->path(), Provider::claude);
        launch.key = launch.board->boardViewModel()->pendingSession()->id;
        if (!QTest::qWaitFor([&] { return m_f->agentRuns().size() == 1; }))
            return std::nullopt;
        launch.terminal = launch.board->sessionPane()->launchHost()->terminal();
        return launch.terminal ? std::optional(launch) : std::nullopt;
    }

private slots:
    // Tabbing into the session list marks the row the keyboard is on, header or session.
    void theSessionListShowsTheKeyboardsRow() {
        BoardFixture f;
        BoardWindow* board = f.openBoard();
        QVERIFY(board);
        board->setBoardMode(BoardMode::sessions);
        QApplication::setActiveWindow(board);
        SidebarListView* list = board->sidebarView()->listView();
        board->setAttribute(Qt::WA_KeyboardFocusChange); // as after a Tab
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        const QModelIndex current = list->currentIndex();
        QVERIFY(current.isValid());
        const QRect row = list->visualRect(current);
        const QImage focused = list->viewport()->grab(row).toImage();
        list->clearFocus();
        QTRY_VERIFY(!list->hasFocus());
        const QImage unfocused = list->viewport()->grab(row).toImage();
        QVERIFY(focused != unfocused);
    }

    void initTestCase() { installFakeAgent(m_bin); }
    void init() { m_f = std::make_unique<BoardFixture>(); }
    void cleanup() { m_f.reset(); }

    void theWindowIsLaidOutAsASplitViewWithItsPlaces() {
        BoardWindow* board = m_f->openBoard();
        QVERIFY(board);
        QCOMPARE(board->windowTitle(), QStringLiteral("Quorvel"));
        QCOMPARE(board->size(), QSize(1000, 700));
        QCOMPARE(board->sidebarColumn()->minimumWidth(), 220);
        QCOMPARE(board->sidebarColumn()->maximumWidth(), 320);
        QCOMPARE(board->inspectorColumn()->minimumWidth(), 220);
        QCOMPARE(board->inspectorColumn()->maximumWidth(), 320);
        QVERIFY(board->sidebarView());
        QCOMPARE(board->sidebarView()->parentWidget(), board->sidebarColumn());
        QVERIFY(board->findChild<QWidget*>(QStringLiteral("inspectorSlot")));
        // Sessions by default; nothing chosen yet.
        QCOMPARE(board->detail()->currentWidget(), board->sessionsPage());
        QCOMPARE(board->sessionPane()->currentWidget(), board->sessionPane()->selectSession());
        QCOMPARE(board->sessionPane()->selectSession()->title(), QStringLiteral("Select a Session"));
        QCOMPARE(board->sessionPane()->selectSession()->description(),
                 QStringLiteral("Choose a session from the sidebar to view its conversation."));
        QVERIFY(!board->selectedBoardProject());
    }

    void comingBackToASessionNeverRestartsItsTerminal() {
        BoardWindow* board = m_f->openBoard();
        QVERIFY(board);
        QuorvelBoardViewModel* vm = board->boardViewModel();
        vm->selectSession(m_f->session(kFirstSession), true);
        QTRY_COMPARE(board->sessionPane()->currentWidget(), board->sessionPane()->sessionDetail());
        QTRY_COMPARE(m_f->agentRuns().size(), 1);
        QVERIFY(m_f->agentRuns().first().endsWith(QStringLiteral("--resume ") + kFirstSession));
        TerminalEmulatorView* first = board->sessionPane()->sessionDetail()->terminalHost()->terminal();
        QVERIFY(first);
        QVERIFY(board->selectedBoardProject());
        QCOMPARE(board->selectedBoardProject()->path, m_f->repo->path());

        vm->selectSession(m_f->session(kSecondSession), true);
        QTRY_COMPARE(m_f->agentRuns().size(), 2);
        QTRY_VERIFY(board->sessionPane()->sessionDetail()->terminalHost()->terminal() != first);

        vm->selectSession(m_f->session(kFirstSession), true);
        QTRY_COMPARE(board->sessionPane()->sessionDetail()->terminalHost()->terminal(), first);
        QTest::qWait(300);
        QCOMPARE(m_f->agentRuns().size(), 2); // the first agent was never started again
        QCOMPARE(first->parentWidget(), board->sessionPane()->sessionDetail()->terminalHost());
    }

    void aLaunchIsPromotedWithTheSameTerminalAndProcess() {
        BoardWindow* board = m_f->openBoard();
        QVERIFY(board);
        QuorvelBoardViewModel* vm = board->boardViewModel();
        vm->selectSession(m_f->session(kFirstSession), false);
        QTRY_COMPARE(m_f->agentRuns().size(), 1);

        // The menu's toasts show in this window.
        board->focusedValues().toasts->showToast(QStringLiteral("Copied"), GitToast::Style::success, 2.5);
        QVERIFY(board->gitActionsState()->currentToast());
        QCOMPARE(board->gitActionsState()->currentToast()->message, QStringLiteral("Copied"));

        // "New…" in Sessions mode starts a session in the selected project.
        board->focusedValues().newSessionAction();
        QVERIFY(vm->pendingSession());
        const QString launchKey = vm->pendingSession()->id;
        QCOMPARE(vm->pendingSession()->projectPath, m_f->repo->path());
        QTRY_COMPARE(board->sessionPane()->currentWidget(), board->sessionPane()->launchHost());
        QTRY_COMPARE(m_f->agentRuns().size(), 2);
        const QString launchLine = m_f->agentRuns().at(1);
        QVERIFY2(launchLine.endsWith(QStringLiteral("--session-id ") + launchKey), qPrintable(launchLine));
        TerminalEmulatorView* launched = board->sessionPane()->launchHost()->terminal();
        QVERIFY(launched);
        QVERIFY(m_f->coordinator->embeddedTerminalManager()->terminals().contains(launchKey));

        // The agent wrote its session (in lower case); the monitor sees it and the board promotes.
        const QString sessionKeyText = QStringLiteral("claude:") + launchKey.toLower();
        QTRY_VERIFY_WITH_TIMEOUT(!vm->pendingSession(), 15000);
        QCOMPARE(vm->primarySelectedSessionKey(), sessionKeyText);
        QTRY_COMPARE(board->sessionPane()->currentWidget(), board->sessionPane()->sessionDetail());
        QTRY_COMPARE(board->sessionPane()->sessionDetail()->terminalHost()->terminal(), launched);
        const auto& terminals = m_f->coordinator->embeddedTerminalManager()->terminals();
        QVERIFY(terminals.contains(sessionKeyText));
        QVERIFY(!terminals.contains(launchKey));
        QTest::qWait(300);
        QCOMPARE(m_f->agentRuns().size(), 2); // not resumed in a second process
        const QString pid = launchLine.section(QLatin1Char(' '), 0, 0);
        QVERIFY2(QFileInfo::exists(QStringLiteral("/proc/") + pid), "the launched agent still runs");
    }

    void modesAndTheToolbar() {
        BoardWindow* board = m_f->openBoard();
        QVERIFY(board);
        BoardToolbar* toolbar = board->toolbar();
        // The git items, then Run.
        QCOMPARE(visibleToolbarButtons(toolbar),
                 (QStringList{"Fetch", "Pull", "Push", "Commit & Push", "Merge Main", "Create PR",
                              "Open in gitk", "Open in VS Code", "Run"}));
        QVERIFY(!toolbar->runAction()->isEnabled()); // no project yet
        QCOMPARE(toolbar->runAction()->toolTip(), QStringLiteral("Run with Web (npm)"));
        QCOMPARE(toolbar->runAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+R")));

        board->boardViewModel()->selectSession(m_f->session(kFirstSession), true);
        QTRY_VERIFY(toolbar->runAction()->isEnabled());

        // Plan mode: exactly "Add Issue" and "Calendar", and the plan page with its search field.
        board->setBoardMode(BoardMode::plan);
        QCoreApplication::processEvents();
        QCOMPARE(visibleToolbarButtons(toolbar),
                 (QStringList{QStringLiteral("Add Issue"), QStringLiteral("Calendar")}));
        QCOMPARE(board->detail()->currentWidget(), board->planPage());
        QCOMPARE(board->planFilterField()->placeholderText(), QStringLiteral("Filter issues"));
        QCOMPARE(m_f->coordinator->preferences()->string(QStringLiteral("boardMode")),
                 QStringLiteral("plan"));
        QCOMPARE(toolbar->calendarAction()->toolTip(), QStringLiteral("Hide calendar"));
        toolbar->calendarAction()->trigger();
        QVERIFY(!board->showCalendarPane());
        QCoreApplication::processEvents();
        QCOMPARE(toolbar->calendarAction()->toolTip(), QStringLiteral("Show calendar"));
        QCOMPARE(m_f->coordinator->preferences()->value(QStringLiteral("showCalendarPane")), QVariant(false));

        // The mode and the calendar choice survive a new window.
        delete board;
        board = m_f->openBoard();
        QVERIFY(board);
        QCOMPARE(board->boardMode(), BoardMode::plan);
        QVERIFY(!board->showCalendarPane());
        QCOMPARE(board->detail()->currentWidget(), board->planPage());
        board->setBoardMode(BoardMode::sessions);
        QCOMPARE(m_f->coordinator->preferences()->string(QStringLiteral("boardMode")),
                 QStringLiteral("sessions"));
        QCOMPARE(board->detail()->currentWidget(), board->sessionsPage());
    }

    void projectLinksOpenThroughTheCoordinatorAsWebAddressesOnly() {
        BoardToolbar toolbar;
        BoardToolbar::State state;
        state.hasProject = true;
        state.runPresetLabel = QStringLiteral("Web (npm)");
        GitHubIssue issue;
        issue.number = 12;
        issue.htmlUrl = QStringLiteral("https://github.com/octo/app/issues/12");
        state.issue = issue;
        for (int n : {3, 4, 5}) {
            GitHubPR pr;
            pr.id = 100 + n;
            pr.number = n;
            pr.state = n == 5 ? QStringLiteral("closed") : QStringLiteral("open");
            pr.draft = n == 4;
            pr.htmlUrl = QStringLiteral("https://github.com/octo/app/pull/%1").arg(n);
            state.pullRequests << pr;
        }
        toolbar.apply(state);
        QCOMPARE(visibleToolbarButtons(&toolbar), (QStringList{"Run", "#12", "#3", "#4", "#5"}));
        QToolButton* issueLink = toolbar.findChild<QToolButton*>(QStringLiteral("issueLink"));
        QCOMPARE(issueLink->toolTip(), QStringLiteral("Open issue on GitHub"));
        const auto pullLinks = toolbar.findChildren<QToolButton*>(QStringLiteral("pullRequestLink"));
        QCOMPARE(pullLinks.size(), 3);
        QCOMPARE(pullLinks.at(1)->toolTip(), QStringLiteral("Open pull request on GitHub"));
        QVERIFY(pullLinks.at(1)->accessibleDescription().endsWith(QStringLiteral("draft")));
        QSignalSpy opened(&toolbar, &BoardToolbar::openLinkRequested);
        QTest::mouseClick(pullLinks.at(2), Qt::LeftButton);
        QCOMPARE(opened.takeFirst().first().toString(), QStringLiteral("https://github.com/octo/app/pull/5"));
        // An unchanged list keeps its buttons; no project link, no link area.
        toolbar.apply(state);
        QCOMPARE(toolbar.findChildren<QToolButton*>(QStringLiteral("pullRequestLink")).first(),
                 pullLinks.first());
        state.issue.reset();
        state.pullRequests.clear();
        toolbar.apply(state);
        QCOMPARE(visibleToolbarButtons(&toolbar), QStringList{"Run"});

        // The board opens them through the coordinator: web addresses only.
        BoardWindow* board = m_f->openBoard();
        QVERIFY(board);
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
        emit board->toolbar()->openLinkRequested(QStringLiteral("https://github.com/octo/app/issues/12"));
        emit board->toolbar()->openLinkRequested(QStringLiteral("file:///etc/passwd"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(recorder.urls, QList<QUrl>{QUrl("https://github.com/octo/app/issues/12")});
    }

    void runFromTheFocusedTerminalReportsAFailedRun() {
        m_f->coordinator->settings()->setRunToolPreset(
            RunToolPreset::xcode); // fails on Linux, with a message
        BoardWindow* board = m_f->openBoard();
        QVERIFY(board);
        board->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(board));
        board->boardViewModel()->selectSession(m_f->session(kFirstSession), true);
        QTRY_VERIFY(board->sessionPane()->sessionDetail()->terminalHost()->terminal());
        TerminalEmulatorView* terminal = board->sessionPane()->sessionDetail()->terminalHost()->terminal();
        terminal->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), terminal);

        QTest::keyClick(terminal, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(board->runFailedAlert());
        QMessageBox* alert = board->runFailedAlert();
        QCOMPARE(alert->windowTitle(), QStringLiteral("Run Failed"));
        QCOMPARE(alert->informativeText(),
                 *m_f->coordinator->launcher()->runError() +
                     QStringLiteral("\n\nIf this keeps happening, please reach out to the developer."));
        QCOMPARE(alert->textFormat(), Qt::PlainText);
        QPushButton* ok = nullptr;
        for (QAbstractButton* button : alert->buttons())
            if (button->text() == QStringLiteral("OK"))
                ok = qobject_cast<QPushButton*>(button);
        QVERIFY(ok);
        ok->click();
        QTRY_VERIFY(!m_f->coordinator->launcher()->runError());
        QTRY_VERIFY(!board->runFailedAlert());
    }

    void everyShowSendsTheSignalAndOpensSetupUntilItIsDone() {
        BoardWindow* board = m_f->openBoard();
        QVERIFY(board);
        QCOMPARE(m_f->sent, QList<AnalyticsSignal>{AnalyticsSignal::boardOpened});
        QTRY_COMPARE(m_f->opened, QStringList{QStringLiteral("onboarding")});
        board->hide();
        board->show();
        QTRY_COMPARE(m_f->opened.size(), 2);
        QCOMPARE(m_f->sent.size(), 2);

        m_f->coordinator->preferences()->setValue(QStringLiteral("hasCompletedOnboarding"), true);
        delete board;
        m_f->opened.clear();
        QVERIFY(m_f->openBoard());
        QTest::qWait(50);
        QCOMPARE(m_f->sent.size(), 3);
        QVERIFY(m_f->opened.isEmpty());
    }

    void theGitStatusFollowsTheWorkingCopyAndIdlesQuietly() {
        RecordingGit git;
        BoardWindow* board = m_f->openBoard();
        QVERIFY(board);
        board->boardViewModel()->selectSession(m_f->session(kFirstSession), true);
        // The branch comes from the monitor's workspace once its branch query has answered.
        QTRY_COMPARE_WITH_TIMEOUT(board->gitStatus()->identity(), (GitIdentity{m_f->repo->path(), "main"}),
                                  10000);
        QTRY_VERIFY_WITH_TIMEOUT(board->gitStatus()->diffSummary() && !board->gitStatus()->isRefreshing(),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(board->gitStatus()->folderWatcher()->isWatching(), 10000);
        QCOMPARE(board->gitStatus()->aheadBehind(), std::optional<AheadBehind>(AheadBehind{}));

        // The board sits there (the terminal's agent included): no git runs at all.
        QTest::qWait(1500);
        git.clear();
        QTest::qWait(2500);
        QCOMPARE(git.calls(), QStringList());

        // What is done in the terminal shows up on its own a second later.
        m_f->repo->write("notes.txt", "draft\n");
        m_f->repo->git({"add", "notes.txt"});
        QTRY_VERIFY_WITH_TIMEOUT(board->gitStatus()->diffSummary()->uncommittedFiles.size() == 1, 5000);
        m_f->repo->git({"commit", "-q", "-m", "Notes"});
        QTRY_COMPARE_WITH_TIMEOUT(board->gitStatus()->aheadBehind(),
                                  std::optional<AheadBehind>(AheadBehind{1, 0}), 5000);
        QVERIFY(board->gitStatus()->diffSummary()->uncommittedFiles.isEmpty());

        // Hidden, the board watches nothing.
        board->hide();
        QTest::qWait(1500);
        git.clear();
        m_f->repo->commitFile("more.txt", "x\n", "More");
        QTest::qWait(2500);
        // Only the test's own git ran (the app's runs in the C locale).
        QVERIFY(!git.calls().isEmpty());
        for (const QString& call : git.calls())
            QVERIFY2(!call.contains("LC_ALL=C"), qPrintable(call));
    }

    void theBranchShownFollowsCheckoutsInTheWorkingCopy() {
        BoardWindow* board = m_f->openBoard();
        QVERIFY(board);
        QVERIFY(awaitTask(m_f->coordinator->linker()->resolveProjectLinks({})).ok()); // the periodic pass
        QuorvelBoardViewModel* vm = board->boardViewModel();
        vm->selectSession(m_f->session(kFirstSession), true);
        BranchPicker* picker = board->gitToolbar()->branchPicker();
        QTRY_COMPARE(picker->inputs().currentBranch, QStringLiteral("main"));

        // A checkout in the terminal.
        QTRY_VERIFY(board->gitStatus()->folderWatcher() && board->gitStatus()->folderWatcher()->isWatching());
        m_f->repo->git({"checkout", "-q", "-b", "feature"});
        QTRY_COMPARE_WITH_TIMEOUT(picker->inputs().currentBranch, QStringLiteral("feature"), 10000);

        // Work started on an issue: its branch shows while the new agent has not written its
        // session yet, and after it has.
        QFile hold(holdFile());
        QVERIFY(hold.open(QIODevice::WriteOnly));
        hold.close();
        GitHubIssue issue;
        issue.number = 42;
        issue.title = QStringLiteral("Fix the login page");
        const QString branch = LinkResolver::branchNameForIssue(issue);
        const auto started = awaitTask(vm->startWorking(issue, QStringLiteral("local"), m_f->repo->path(),
                                                        Provider::claude, m_f->coordinator->gitHubService()));
        QVERIFY2(started.ok(), qPrintable(started.errorText()));
        QCOMPARE(m_f->repo->git({"branch", "--show-current"}).trimmed(), branch);
        QVERIFY(vm->pendingSession());
        QTRY_COMPARE_WITH_TIMEOUT(picker->inputs().currentBranch, branch, 10000);
        QCOMPARE(m_f->coordinator->linker()->projectLinks().value(m_f->repo->path()).branch, branch);
        QVERIFY(hold.remove());
        QTRY_VERIFY_WITH_TIMEOUT(!vm->pendingSession(), 15000);
        QTRY_COMPARE(picker->inputs().currentBranch, branch);
    }

    void requestsFromElsewhereReachTheBoard() {
        // Asked for while the board was closed: honoured when it shows.
        m_f->coordinator->setPendingResumeSessionID(QString::fromLatin1(kSecondSession));
        BoardWindow* board = m_f->openBoard();
        QVERIFY(board);
        QuorvelBoardViewModel* vm = board->boardViewModel();
        QCOMPARE(vm->primarySelectedSessionKey(), QStringLiteral("claude:") + kSecondSession);
        QVERIFY(!m_f->coordinator->pendingResumeSessionID());

        // While open: a known session is selected, an unknown one only clears the request.
        m_f->coordinator->setPendingResumeSessionID(QStringLiteral("claude:") + kFirstSession);
        QCOMPARE(vm->primarySelectedSessionKey(), QStringLiteral("claude:") + kFirstSession);
        QVERIFY(!m_f->coordinator->pendingResumeSessionID());
        m_f->coordinator->setPendingResumeSessionID(QStringLiteral("no-such-session"));
        QVERIFY(!m_f->coordinator->pendingResumeSessionID());
        QCOMPARE(vm->primarySelectedSessionKey(), QStringLiteral("claude:") + kFirstSession);

        // A request for an unknown session leaves a launch in progress as it is.
        vm->startNewSessionInFolder(m_f->repo->path(), Provider::claude);
        const auto launch = vm->primarySelectedSessionKey();
        m_f->coordinator->setPendingResumeSessionID(QStringLiteral("no-such-session"));
        QVERIFY(!m_f->coordinator->pendingResumeSessionID());
        QCOMPARE(vm->primarySelectedSessionKey(), launch);
        QVERIFY(vm->pendingSession());
    }

    void resumingDuringALaunchShowsTheSessionAndKeepsTheLaunchRunning() {
        const auto launch = startHeldLaunch();
        QVERIFY(launch);
        BoardWindow* board = launch->board;
        QuorvelBoardViewModel* vm = board->boardViewModel();
        const QString launchKey = launch->key;
        TerminalEmulatorView* launched = launch->terminal;

        // "Resume Session" in the tray: the board shows that session at once.
        m_f->coordinator->resumeSession(m_f->session(kSecondSession));
        QVERIFY(!m_f->coordinator->pendingResumeSessionID());
        const QString resumed = QStringLiteral("claude:") + kSecondSession;
        QCOMPARE(vm->primarySelectedSessionKey(), resumed);
        QVERIFY(!vm->pendingSession());
        QTRY_COMPARE(board->sessionPane()->currentWidget(), board->sessionPane()->sessionDetail());
        QTRY_COMPARE(m_f->agentRuns().size(), 2);
        QVERIFY(m_f->agentRuns().at(1).endsWith(QStringLiteral("--resume ") + kSecondSession));

        // The launch keeps its row: choosing it shows the launched agent again, and asking for the
        // other session once more sets it aside once more.
        SidebarView* sidebar = board->sidebarView();
        sidebar->flushUpdates();
        const QModelIndex launchRow = rowTitled(sidebar, QStringLiteral("New Session"));
        QVERIFY(launchRow.isValid());
        sidebar->listView()->scrollTo(launchRow);
        QTest::mouseClick(sidebar->listView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          sidebar->listView()->visualRect(launchRow).center());
        sidebar->flushUpdates();
        QVERIFY(vm->pendingSession());
        QCOMPARE(vm->pendingSession()->id, launchKey);
        QCOMPARE(vm->primarySelectedSessionKey(), launchKey);
        QTRY_COMPARE(board->sessionPane()->currentWidget(), board->sessionPane()->launchHost());
        QTRY_COMPARE(board->sessionPane()->launchHost()->terminal(), launched);
        m_f->coordinator->resumeSession(m_f->session(kSecondSession));
        QCOMPARE(vm->primarySelectedSessionKey(), resumed);
        sidebar->flushUpdates();
        QVERIFY(rowTitled(sidebar, QStringLiteral("New Session")).isValid());

        // The launched agent runs on; once it writes its session, its terminal takes the session's
        // key while the board stays on the resumed session.
        const auto& terminals = m_f->coordinator->embeddedTerminalManager()->terminals();
        QVERIFY(terminals.contains(launchKey));
        QVERIFY(QFile::remove(holdFile()));
        const QString launchedKey = QStringLiteral("claude:") + launchKey.toLower();
        QTRY_VERIFY_WITH_TIMEOUT(terminals.contains(launchedKey), 15000);
        QVERIFY(!terminals.contains(launchKey));
        QCOMPARE(vm->primarySelectedSessionKey(), resumed);
        QTRY_VERIFY(!rowTitled(sidebar, QStringLiteral("New Session")).isValid());

        // Its row shows the same agent, never started a second time.
        vm->selectSession(m_f->session(launchKey.toLower()), true);
        QTRY_COMPARE(board->sessionPane()->sessionDetail()->terminalHost()->terminal(), launched);
        QTest::qWait(300);
        QCOMPARE(m_f->agentRuns().size(), 2);
        const QString pid = m_f->agentRuns().first().section(QLatin1Char(' '), 0, 0);
        QVERIFY2(QFileInfo::exists(QStringLiteral("/proc/") + pid), "the launched agent still runs");
    }

    void choosingAnotherRowDuringALaunchKeepsTheLaunchRunning() {
        const auto launch = startHeldLaunch();
        QVERIFY(launch);
        BoardWindow* board = launch->board;
        QuorvelBoardViewModel* vm = board->boardViewModel();

        // A click on another session's row shows that session; the launch keeps its row.
        SidebarView* sidebar = board->sidebarView();
        sidebar->flushUpdates();
        const QString other = QStringLiteral("claude:") + kFirstSession;
        QModelIndex otherRow;
        QAbstractItemModel* model = sidebar->listView()->model();
        for (int s = 0; s < model->rowCount() && !otherRow.isValid(); ++s)
            for (int r = 0; r < model->rowCount(model->index(s, 0)); ++r)
                if (model->index(r, 0, model->index(s, 0)).data(SidebarListModel::KeyRole) == other)
                    otherRow = model->index(r, 0, model->index(s, 0));
        QVERIFY(otherRow.isValid());
        sidebar->listView()->scrollTo(otherRow);
        QTest::mouseClick(sidebar->listView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          sidebar->listView()->visualRect(otherRow).center());
        sidebar->flushUpdates();
        QCOMPARE(vm->primarySelectedSessionKey(), other);
        QVERIFY(!vm->pendingSession());
        QTRY_COMPARE(board->sessionPane()->currentWidget(), board->sessionPane()->sessionDetail());
        QVERIFY(rowTitled(sidebar, QStringLiteral("New Session")).isValid());

        // Once the launched agent writes its session, its terminal takes the session's key, and
        // choosing that session shows the same agent rather than starting a second one.
        QVERIFY(QFile::remove(holdFile()));
        const QString launchedKey = QStringLiteral("claude:") + launch->key.toLower();
        const auto& terminals = m_f->coordinator->embeddedTerminalManager()->terminals();
        QTRY_VERIFY_WITH_TIMEOUT(terminals.contains(launchedKey), 15000);
        QCOMPARE(vm->primarySelectedSessionKey(), other);
        vm->selectSession(m_f->session(launch->key.toLower()), true);
        QTRY_COMPARE(board->sessionPane()->sessionDetail()->terminalHost()->terminal(), launch->terminal);
        QTest::qWait(300);
        const QStringList runs = m_f->agentRuns();
        QCOMPARE(runs.filter(QStringLiteral("--resume ") + launch->key, Qt::CaseInsensitive).size(), 0);
        const QString pid = runs.first().section(QLatin1Char(' '), 0, 0);
        QVERIFY2(QFileInfo::exists(QStringLiteral("/proc/") + pid), "the launched agent still runs");
    }
};

QUORVEL_TEST_MAIN(BoardWindowTest)

} // namespace board_window_test

#include "test_board_window.moc"
