// Start-up of the application in-process: a fake HOME with real-shaped agent files, a real git
// working copy, the local GitHub test server and the test session bus with its keyring.
#include "app/AppDelegate.h"
#include "app/MenuBarViewModel.h"
#include "app/QuorvelApp.h"
#include "app/SingleInstance.h"
#include "github/GitHubAuthService.h"
#include "github/GitHubService.h"
#include "github/NetworkAccess.h"
#include "sessions/SessionMonitor.h"
#include "support/AgentHomeBuilder.h"
#include "support/AwaitTask.h"
#include "support/GitHubTestServer.h"
#include "support/PrivateSessionBus.h"
#include "support/TempGitRepo.h"
#include "support/TestMain.h"
#include "system/DebugLine.h"
#include "system/HomeDirectory.h"
#include "system/KeychainStore.h"
#include "system/MonitoredRepoStore.h"
#include "system/Preferences.h"
#include "views/board/BoardWindow.h"
#include "views/issues/EditIssueSheet.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssuesInspectorView.h"
#include "views/scenes/ApplicationScenes.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace application_startup_test {

using namespace quorvel;
using namespace quorvel::test;

class ApplicationStartupTest : public QObject {
    Q_OBJECT

    static constexpr auto kToken = "ghp_startuptoken";
    QTemporaryDir m_dir;
    std::unique_ptr<TempGitRepo> m_repo;
    GitHubTestServer m_server;

    // The app with its windows, as main() makes them; the windows go first.
    struct RunningApp {
        std::unique_ptr<QuorvelApp> app;
        std::unique_ptr<ApplicationScenes> windows;
        QuorvelApp* operator->() const { return app.get(); }
        QuorvelApp* get() const { return app.get(); }
        ApplicationScenes* scenes() const { return windows.get(); }
        explicit operator bool() const { return bool(app); }
    };

    RunningApp makeApp(const QString& storeName) {
        QString error;
        RunningApp running;
        running.app = QuorvelApp::create(&error, m_dir.filePath(storeName));
        if (!running.app) {
            qWarning("%s", qPrintable(error));
            return running;
        }
        const GitHubEndpoints endpoints{m_server.url(), m_server.url()};
        running->coordinator()->gitHubAuthService()->setEndpoints(endpoints);
        running->coordinator()->gitHubService()->setEndpoints(endpoints);
        running.windows = std::make_unique<ApplicationScenes>(running.get());
        return running;
    }

    static bool waitForProjects(MenuBarViewModel* coordinator) {
        QDeadlineTimer deadline(20000);
        while (coordinator->sessionMonitor()->projects().isEmpty() && !deadline.hasExpired())
            QTest::qWait(50);
        return !coordinator->sessionMonitor()->projects().isEmpty();
    }

    // Runs one link pass to its end once the start-up pass is over.
    static bool runLinkPass(MenuBarViewModel* coordinator) {
        QDeadlineTimer deadline(20000);
        while (coordinator->linker()->isResolvingLinks() && !deadline.hasExpired())
            QTest::qWait(50);
        QSignalSpy finished(coordinator->linker(), &RepositoryLinker::linkPassFinished);
        coordinator->linker()->resolveAllLinks(coordinator->linker()->fetchRepos());
        return finished.wait(20000);
    }

private slots:
    void initTestCase() {
        m_repo = std::make_unique<TempGitRepo>();
        m_repo->git({"checkout", "-b", "feat/1-fix-login"});
        m_repo->git({"remote", "set-url", "origin", "https://github.com/Octo/App.git"});

        m_server.acceptToken(QString::fromLatin1(kToken));
        m_server.addRepository(QStringLiteral("octo/app"));
        m_server.addIssue(QStringLiteral("octo/app"), QStringLiteral("Fix login"));
        m_server.addPullRequest(QStringLiteral("octo/app"), QStringLiteral("Login fix"),
                                QStringLiteral("feat/1-fix-login"));

        AgentHomeBuilder home(homeDirectory());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        home.addPrompt(QStringLiteral("0a1b2c3d-1111-2222-3333-444455556666"), m_repo->path(),
                       QStringLiteral("Fix the login page"), now.addSecs(-60));
        home.writeTranscript(QStringLiteral("0a1b2c3d-1111-2222-3333-444455556666"), m_repo->path(),
                             {AgentHomeBuilder::userLine(QStringLiteral("Fix the login page")),
                              AgentHomeBuilder::assistantLine(QStringLiteral("Done."))});

        const auto saved = awaitTask(KeychainStore::save(QString::fromLatin1(GitHubAuthService::kPATItem),
                                                         QString::fromLatin1(kToken)));
        QVERIFY2(saved.ok(), qPrintable(saved.errorText()));
    }

    void anUnreadableStoreStopsStartupAndIsLeftAlone() {
        const QString path = m_dir.filePath(QStringLiteral("broken.sqlite"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray garbage("this is not an SQLite database, but the user's file all the same\n");
        file.write(garbage);
        file.close();
        QString error;
        QVERIFY(!QuorvelApp::create(&error, path));
        QVERIFY2(error.startsWith(QStringLiteral("Could not create ModelContainer: ")), qPrintable(error));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), garbage);
    }

    void theBoardOpensAndTheStartRoutineRunsOnce() {
        auto app = makeApp(QStringLiteral("windows.sqlite"));
        QVERIFY(app);
        ApplicationScenes* scenes = app.scenes();
        BoardWindow* board = scenes->boardWindow();
        QVERIFY(board);
        QCOMPARE(board->objectName(), QStringLiteral("quorvel-board"));
        QCOMPARE(board->windowTitle(), QStringLiteral("Quorvel"));
        QCOMPARE(board->size(), QSize(1000, 700));
        QVERIFY(!scenes->window(QStringLiteral("settings")));
        QVERIFY(!scenes->window(QStringLiteral("onboarding")));

        QVERIFY(!app->hasStarted()); // the start routine waits for the event loop
        QVERIFY(!app->delegate()->notificationService());
        QSignalSpy started(app.get(), &QuorvelApp::started);
        QVERIFY(started.wait(10000));
        QCOMPARE(app->delegate()->notificationService(), app->coordinator()->notificationService());
        QVERIFY(app->delegate()->onNotificationTapped);
        QTest::qWait(50);
        QCOMPARE(started.count(), 1);

        // One window per identifier.
        QVERIFY(scenes->openWindow(QStringLiteral("quorvel-board")));
        QCOMPARE(scenes->boardWindow(), board);
        QVERIFY(scenes->openWindow(QStringLiteral("settings")));
        QCOMPARE(scenes->window(QStringLiteral("settings"))->size(), QSize(780, 620));
        QCOMPARE(scenes->window(QStringLiteral("settings"))->windowTitle(), QStringLiteral("Settings"));
        QVERIFY(!scenes->openWindow(QStringLiteral("elsewhere")));

        // A closed board comes back as a new window with its own state, seeing the same links.
        QuorvelBoardViewModel* firstModel = board->boardViewModel();
        GitHubIssue issue;
        issue.number = 5;
        firstModel->startSession(issue, QStringLiteral("octo/app"), m_repo->path(), Provider::claude);
        board->close();
        QTRY_VERIFY(!scenes->boardWindow());
        app->delegate()->openBoardWindow();
        QVERIFY(scenes->boardWindow());
        QVERIFY(!scenes->boardWindow()->boardViewModel()->pendingSession());
        QVERIFY(scenes->boardWindow()->boardViewModel()->workLink(QStringLiteral("octo/app"), 5));
    }

    void theBoardMenusActOnTheBoard() {
        auto app = makeApp(QStringLiteral("menus.sqlite"));
        BoardWindow* board = app.scenes()->boardWindow();
        auto action = [&](const QString& title) -> QAction* {
            const auto actions = board->findChildren<QAction*>();
            for (QAction* a : actions)
                if (a->text() == title)
                    return a;
            return nullptr;
        };
        QVERIFY(action(QStringLiteral("Plan")) && action(QStringLiteral("Advance Item")));
        QCOMPARE(action(QStringLiteral("Settings…"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
        board->setBoardMode(BoardMode::sessions);
        action(QStringLiteral("Plan"))->trigger();
        QCOMPARE(board->boardMode(), BoardMode::plan);
        QCOMPARE(app->coordinator()->preferences()->string(QStringLiteral("boardMode")),
                 QStringLiteral("plan"));
        // No plan screen has published anything: the plan items cannot act.
        QVERIFY(!action(QStringLiteral("Advance Item"))->isEnabled());
        int issues = 0;
        board->setCreateIssueAction([&] { ++issues; });
        action(QStringLiteral("New…"))->trigger();
        QCOMPARE(issues, 1);
        action(QStringLiteral("Settings…"))->trigger();
        QVERIFY(app.scenes()->window(QStringLiteral("settings")));
    }

    // Ctrl+, and Ctrl+Q reach the application from the board, a sheet in front of it, the setup
    // and the settings window, and with the board closed.
    void theApplicationShortcutsWorkInEveryWindow() {
        auto app = makeApp(QStringLiteral("shortcuts.sqlite"));
        QVERIFY(app);
        ApplicationScenes* scenes = app.scenes();
        int quits = 0;
        // Presses the keys in the window; quitting is counted rather than done.
        const auto pressIn = [&](QWidget* window, Qt::Key key) {
            QVERIFY(window);
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            for (QAction* action : window->actions() + window->findChildren<QAction*>()) {
                if (action->text() == QStringLiteral("Quit Quorvel")) {
                    QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
                    QObject::connect(action, &QAction::triggered, this, [&quits] { ++quits; });
                }
            }
            QWidget* target = window->focusWidget() ? window->focusWidget() : window;
            QTest::keyClick(target, key, Qt::ControlModifier);
        };
        const auto press = [&](const QString& id, Qt::Key key) { pressIn(scenes->window(id), key); };
        const QString board = QStringLiteral("quorvel-board");
        const QString setup = QStringLiteral("onboarding");
        const QString settingsId = QStringLiteral("settings");

        press(board, Qt::Key_Comma);
        QTRY_VERIFY(scenes->window(settingsId));
        scenes->window(settingsId)->close();
        QTRY_VERIFY(!scenes->window(settingsId));
        press(board, Qt::Key_Q);
        QCOMPARE(quits, 1);

        // A sheet in front of the board (window-modal, as every sheet is, with a text field).
        QPointer<QDialog> sheet = new QDialog(scenes->boardWindow());
        sheet->setWindowModality(Qt::WindowModal);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        (new QLineEdit(sheet))->setFocus();
        sheet->open();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        pressIn(sheet, Qt::Key_Comma);
        QTRY_VERIFY(scenes->window(settingsId));
        scenes->window(settingsId)->close();
        QTRY_VERIFY(!scenes->window(settingsId));
        pressIn(sheet, Qt::Key_Q);
        QCOMPARE(quits, 2);
        sheet->close();

        // The board closed, the setup window in front.
        scenes->boardWindow()->close();
        QTRY_VERIFY(!scenes->boardWindow());
        QVERIFY(scenes->openWindow(setup));
        press(setup, Qt::Key_Comma);
        QTRY_VERIFY(scenes->window(settingsId));
        press(setup, Qt::Key_Q);
        QCOMPARE(quits, 3);

        // The settings window itself.
        QAction* settingsCommand = nullptr;
        for (QAction* action : scenes->window(settingsId)->actions())
            if (action->text() == QStringLiteral("Settings…"))
                settingsCommand = action;
        QVERIFY(settingsCommand);
        QSignalSpy opened(settingsCommand, &QAction::triggered);
        press(settingsId, Qt::Key_Comma);
        QCOMPARE(opened.size(), 1);
        QVERIFY(scenes->window(settingsId)->isVisible());
        press(settingsId, Qt::Key_Q);
        QCOMPARE(quits, 4);
    }

    void aLaterLaunchOpensTheBoard() {
        auto app = makeApp(QStringLiteral("later.sqlite"));
        SingleInstance instance(m_dir.filePath(QStringLiteral("later.socket")));
        app->connectSingleInstance(&instance);
        app.scenes()->boardWindow()->close();
        QTRY_VERIFY(!app.scenes()->boardWindow());
        emit instance.activated({});
        QVERIFY(app.scenes()->boardWindow());
        app.scenes()->boardWindow()->close();
        QTRY_VERIFY(!app.scenes()->boardWindow());
        const QUrl callback(QStringLiteral("quorvel://oauth-callback?code=abc&state=unknown"));
        emit instance.activated({callback.toString()});
        QVERIFY(!app.scenes()->boardWindow()); // the URL itself decides
        emit instance.urlReceived(callback);
        QVERIFY(app.scenes()->boardWindow());
    }

    void theLinkPassLinksTheMonitoredProject() {
        auto app = makeApp(QStringLiteral("links.sqlite"));
        MonitoredRepo repo;
        repo.owner = QStringLiteral("octo");
        repo.name = QStringLiteral("app");
        repo.localPath = m_repo->path() + QLatin1Char('/');
        QVERIFY(!app->store()->insert(repo));
        MenuBarViewModel* coordinator = app->coordinator();
        QSignalSpy servicesStarted(coordinator, &MenuBarViewModel::servicesStarted);
        QVERIFY(servicesStarted.wait(15000));
        QVERIFY(coordinator->gitHubAuthService()->isAuthenticated()); // read from the keyring
        QCOMPARE(coordinator->linker()->linkTimer()->interval(), 30000);
        QVERIFY(coordinator->linker()->linkTimer()->isActive());
        QVERIFY(waitForProjects(coordinator));

        QStringList lines;
        const auto previous = setDebugLineObserver([&](const QString& l) { lines << l; });
        QVERIFY(runLinkPass(coordinator));
        // Passes asked for while one runs do not start alongside it: one more follows it.
        QSignalSpy finished(coordinator->linker(), &RepositoryLinker::linkPassFinished);
        coordinator->linker()->resolveAllLinks(coordinator->linker()->fetchRepos());
        QVERIFY(coordinator->linker()->isResolvingLinks());
        coordinator->linker()->resolveAllLinks(coordinator->linker()->fetchRepos());
        coordinator->linker()->resolveAllLinks(coordinator->linker()->fetchRepos());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
        QTest::qWait(300);
        setDebugLineObserver(previous);
        QCOMPARE(finished.count(), 2);
        QCOMPARE(lines.count(QStringLiteral("[Links] Previous link pass still running; another follows it")),
                 2);

        const ProjectLink link = coordinator->linker()->projectLinks().value(m_repo->path());
        QCOMPARE(link.branch, QStringLiteral("feat/1-fix-login"));
        QVERIFY(link.issue);
        QCOMPARE(link.issue->number, 1);
        QVERIFY(link.pullRequest);
        QCOMPARE(coordinator->linker()->resolvedRepoNames().value(m_repo->path()),
                 QStringLiteral("octo/app"));
        QCOMPARE(coordinator->linker()->repoFullName(m_repo->path()), QStringLiteral("octo/app"));
        QCOMPARE(coordinator->linker()->openPRs(m_repo->path()).size(), 1);
        QVERIFY(!m_server.requestsTo("GET", "/repos/octo/app/issues").isEmpty());

        // The session is titled from its first message, and the issue's branch shows in the
        // notifications' subtitle source.
        const auto session = coordinator->session(QStringLiteral("0a1b2c3d-1111-2222-3333-444455556666"));
        QVERIFY(session);
        QCOMPARE(coordinator->sessionDisplayTitle(*session), QStringLiteral("Fix the login page"));
    }

    void theBoardShowsTheSelectedProjectsIssuesAndLinksItsBranch() {
        auto app = makeApp(QStringLiteral("inspector.sqlite"));
        MonitoredRepo repo;
        repo.owner = QStringLiteral("octo");
        repo.name = QStringLiteral("app");
        repo.localPath = m_repo->path() + QLatin1Char('/');
        QVERIFY(!app->store()->insert(repo));
        MenuBarViewModel* coordinator = app->coordinator();
        QSignalSpy servicesStarted(coordinator, &MenuBarViewModel::servicesStarted);
        QVERIFY(servicesStarted.wait(15000));
        QVERIFY(waitForProjects(coordinator));
        QVERIFY(runLinkPass(coordinator));

        BoardWindow* board = app.scenes()->boardWindow();
        board->setBoardMode(BoardMode::sessions);
        auto* inspector = board->inspectorColumn()->findChild<IssuesInspectorView*>();
        QVERIFY(inspector);
        const auto session = coordinator->session(QStringLiteral("0a1b2c3d-1111-2222-3333-444455556666"));
        QVERIFY(session);
        board->boardViewModel()->selectSession(session, true);
        board->updateContent();
        QVERIFY(inspector->project());
        QCOMPARE(inspector->project()->path, m_repo->path());
        QTRY_COMPARE(inspector->listModel()->rowCount(), 1);
        QCOMPARE(inspector->listModel()->rows().first().issue.title, QStringLiteral("Fix login"));
        // The working copy is on feat/1-fix-login: issue 1 is linked to it (by the board's own
        // pass or the pane's, whichever comes first; neither replaces the other's).
        QTRY_VERIFY(board->boardViewModel()->workLink(QStringLiteral("octo/app"), 1));
        const IssueWorkLink link = *board->boardViewModel()->workLink(QStringLiteral("octo/app"), 1);
        QCOMPARE(link.branchName, std::optional<QString>("feat/1-fix-login"));

        // "Add Issue" opens the issue sheet; an empty description and no labels are not sent.
        board->setBoardMode(BoardMode::plan);
        board->setShowCreateIssueSheet(true);
        QTRY_VERIFY(board->createIssueSheet());
        auto* sheet = qobject_cast<EditIssueSheet*>(board->createIssueSheet());
        QVERIFY(sheet);
        QVERIFY(sheet->isCreateMode());
        sheet->setSelectedRepoFullName(QStringLiteral("octo/app"));
        QTest::keyClicks(sheet->titleField(), "From the board");
        m_server.clearRequests();
        sheet->saveIssue();
        QTRY_COMPARE(m_server.requestsTo("POST", "/repos/octo/app/issues").size(), 1);
        const QJsonObject sent = m_server.requestsTo("POST", "/repos/octo/app/issues").first().json();
        QCOMPARE(sent.value("title").toString(), QStringLiteral("From the board"));
        QVERIFY(!sent.contains("body"));
        QVERIFY(!sent.contains("labels"));
        QTRY_VERIFY(!board->createIssueSheet());
        QVERIFY(!board->showCreateIssueSheet());

        // GitHub takes a create and never answers: the sheet says it may exist, and Save waits
        // for a change rather than sending the same issue again.
        HttpLimits limits;
        limits.silence = std::chrono::milliseconds(300);
        setHttpLimits(limits);
        Delivery silent;
        silent.mode = Delivery::Mode::silent;
        m_server.setDelivery("POST", "/repos/octo/app/issues", silent, 1);
        board->setShowCreateIssueSheet(true);
        QTRY_VERIFY(board->createIssueSheet());
        sheet = qobject_cast<EditIssueSheet*>(board->createIssueSheet());
        sheet->setSelectedRepoFullName(QStringLiteral("octo/app"));
        QTest::keyClicks(sheet->titleField(), "Unconfirmed");
        sheet->saveIssue();
        QTRY_VERIFY(sheet->errorMessage());
        setHttpLimits(HttpLimits{});
        QVERIFY2(sheet->errorMessage()->endsWith(
                     "The issue may have been created: it is looked for at the next refresh."),
                 qPrintable(*sheet->errorMessage()));
        QVERIFY(sheet->isSaveDisabled());
        QTest::keyClicks(sheet->titleField(), " (2)");
        QVERIFY(!sheet->isSaveDisabled());
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(sheet->titleField(), Qt::Key_Backspace);
        QCOMPARE(sheet->draft().title, QStringLiteral("Unconfirmed"));
        QVERIFY(sheet->isSaveDisabled());
        QCOMPARE(m_server.requestsTo("POST", "/repos/octo/app/issues").size(), 2);
        sheet->dismiss();
    }

    void steadyPollingOfTenRepositoriesCostsNoRateLimit() {
        auto app = makeApp(QStringLiteral("ten.sqlite"));
        for (int i = 0; i < 10; ++i) {
            const QString name = QStringLiteral("r%1").arg(i);
            m_server.addRepository(QStringLiteral("octo/") + name);
            m_server.addIssue(QStringLiteral("octo/") + name, QStringLiteral("Issue of ") + name);
            MonitoredRepo repo;
            repo.owner = QStringLiteral("octo");
            repo.name = name;
            QVERIFY(!app->store()->insert(repo));
        }
        MenuBarViewModel* coordinator = app->coordinator();
        QSignalSpy servicesStarted(coordinator, &MenuBarViewModel::servicesStarted);
        QVERIFY(servicesStarted.wait(15000));
        QVERIFY(runLinkPass(coordinator));
        QTRY_VERIFY_WITH_TIMEOUT(!coordinator->gitHubService()->isLoading(), 20000);
        QCOMPARE(coordinator->gitHubService()->issues().value(QStringLiteral("octo/r9")).size(), 1);

        // From here on every poll (one per interval; each pass here comes after one has passed)
        // asks again and GitHub answers that nothing changed: the hourly allowance is not
        // touched however often that happens.
        const qint64 remaining = m_server.rateLimitRemaining();
        m_server.clearRequests();
        for (int pass = 0; pass < 3; ++pass) {
            coordinator->gitHubService()->markAllDue();
            QVERIFY(runLinkPass(coordinator));
            QTRY_VERIFY_WITH_TIMEOUT(!coordinator->gitHubService()->isLoading(), 20000);
        }
        QVERIFY(m_server.requestsTo("GET", "/repos/octo/r9/issues").size() >= 3);
        QCOMPARE(m_server.rateLimitRemaining(), remaining);
    }

    void detectionLinksAProjectOnceByItsOrigin() {
        auto app = makeApp(QStringLiteral("detect.sqlite"));
        MenuBarViewModel* coordinator = app->coordinator();
        QSignalSpy servicesStarted(coordinator, &MenuBarViewModel::servicesStarted);
        QVERIFY(servicesStarted.wait(15000));
        QVERIFY(waitForProjects(coordinator));
        QTRY_VERIFY_WITH_TIMEOUT(!coordinator->linker()->isResolvingLinks(), 20000);
        QVERIFY(awaitTask(coordinator->linker()->autoDetectRepos()).ok());
        QVERIFY(awaitTask(coordinator->linker()->autoDetectRepos()).ok());
        QCOMPARE(app->store()->repos().size(), 1);
        // Two at once, as the one at start-up and one asked for in the settings may run.
        QVERIFY(!app->store()->remove(app->store()->repos().first().id));
        auto first = coordinator->linker()->autoDetectRepos();
        QVERIFY(awaitTask(coordinator->linker()->autoDetectRepos()).ok());
        QVERIFY(awaitTask(std::move(first)).ok());
        const QList<MonitoredRepo> repos = app->store()->repos();
        QCOMPARE(repos.size(), 1);
        QCOMPARE(repos.first().fullName(), QStringLiteral("Octo/App"));
        QCOMPARE(repos.first().normalizedRemote, QStringLiteral("github.com/octo/app"));
        QCOMPARE(repos.first().linkMethodRaw, QStringLiteral("detectedFromLocal"));
        QCOMPARE(repos.first().localPath, m_repo->path());
    }
};

int applicationStartupMain(int argc, char** argv) {
    // The stored token lives in a keyring of this program's own, out of other tests' way.
    quorvel::test::PrivateSessionBus bus(true);
    if (!bus.isRunning()) {
        qCritical("could not start a private session bus");
        return 1;
    }
    QApplication app(argc, argv);
    ApplicationStartupTest test;
    return QTest::qExec(&test, argc, argv);
}

QUORVEL_TEST_ENTRY(applicationStartupMain)

} // namespace application_startup_test

#include "test_application_startup.moc"
