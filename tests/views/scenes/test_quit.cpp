// Quitting while a sheet waits on GitHub: the sheet refuses to close while it saves, yet a quit (the
// menu's, the tray's) or SIGTERM ends the application, after giving the save a short time to finish.
// Quitting while agents work: the menus and the tray ask first, a signal never does.
#include "app/ApplicationQuit.h"
#include "app/IssueWorkLinkStore.h"
#include "app/MenuBarViewModel.h"
#include "app/QuitOnSignal.h"
#include "app/QuorvelBoardViewModel.h"
#include "github/GitHubService.h"
#include "support/FakeTerminalView.h"
#include "support/TestMain.h"
#include "support/ViewFixture.h"
#include "support/VisibleAlerts.h"
#include "system/Preferences.h"
#include "terminal/EmbeddedTerminalManager.h"
#include "views/common/QuitRequest.h"
#include "views/issues/EditIssueSheet.h"
#include "views/issues/IssuesInspectorView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <csignal>

namespace quit_test {

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

class QuitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ViewFixture> m_fixture;
    std::unique_ptr<IssueWorkLinkStore> m_links;
    std::unique_ptr<QuorvelBoardViewModel> m_board;
    std::unique_ptr<IssuesInspectorView> m_view;
    QString m_repo;
    QByteArray m_issuesPath;

    // Starts saving a new title for the first issue; the server holds the answer.
    EditIssueSheet* startHeldSave(const QString& title) {
        const GitHubIssue issue = m_fixture->coordinator().gitHubService()->issues().value(m_repo).first();
        m_view->editIssue(issue);
        EditIssueSheet* sheet = m_view->editSheet();
        if (!sheet)
            return nullptr;
        sheet->titleField()->selectAll();
        QTest::keyClicks(sheet->titleField(), title); // typed, as the user does
        m_fixture->server().holdReplies("PATCH", m_issuesPath);
        sheet->saveIssue();
        if (!QTest::qWaitFor([&] { return m_fixture->server().heldCount() == 1; }, 10000))
            return nullptr;
        return sheet;
    }

    // Runs the application's event loop with `quit` asked for in it; the exit code (1 when the
    // loop had to be ended from outside).
    static int runUntilQuit(const std::function<void()>& quit, int guardMs = 30000) {
        QTimer::singleShot(0, qApp, quit);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        guard.start(guardMs);
        return QCoreApplication::exec();
    }

private slots:
    void initTestCase() {
        m_fixture = std::make_unique<ViewFixture>();
        QVERIFY(m_fixture->start());
        const auto project = m_fixture->projectWithIssues(1);
        QVERIFY(project);
        m_repo = project->repo;
        m_issuesPath = "/repos/" + m_repo.toUtf8() + "/issues/*";
        m_links = std::make_unique<IssueWorkLinkStore>(m_fixture->coordinator().preferences());
        m_board = std::make_unique<QuorvelBoardViewModel>(m_links.get());
        m_view = std::make_unique<IssuesInspectorView>(&m_fixture->coordinator(), m_board.get());
        Project shown;
        shown.path = project->path;
        m_view->setProject(shown);
    }

    void cleanup() {
        m_fixture->server().releaseHeld();
        // The released save ends and its sheet goes.
        QTRY_VERIFY(!m_view->editSheet());
    }

    void aQuitEndsTheAppWhileASaveHangs_data() {
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("the Quit command") << false;
        QTest::newRow("SIGTERM") << true;
    }

    void aQuitEndsTheAppWhileASaveHangs() {
        QFETCH(bool, bySignal);
        m_view->show();
        EditIssueSheet* sheet =
            startHeldSave(QStringLiteral("Never answered, ") + QLatin1String(QTest::currentDataTag()));
        QVERIFY(sheet);
        QVERIFY(!sheet->close()); // busy: the sheet stays
        const QPointer<EditIssueSheet> kept(sheet);
        QuitOnSignal onSignal;
        const int code = runUntilQuit([bySignal] {
            if (bySignal)
                ::raise(SIGTERM);
            else
                quitApplication(500ms);
        });
        QCOMPARE(code, 0);
        // Ended without the answer: the save was still waiting.
        QVERIFY(kept);
        QVERIFY(kept->isVisible());
        QVERIFY(kept->isSaving());
    }

    void aSaveThatFinishesInTimeIsKept() {
        m_view->show();
        const QString title = QStringLiteral("Saved on the way out");
        EditIssueSheet* sheet = startHeldSave(title);
        QVERIFY(sheet);
        QTimer::singleShot(300, this, [this] { m_fixture->server().releaseHeld(); });
        const int code = runUntilQuit([] { quitApplication(20s); });
        QCOMPARE(code, 0);
        QTRY_VERIFY(!m_view->editSheet()); // closed by its own success, not cut off
        const GitHubIssue issue = m_fixture->coordinator().gitHubService()->issues().value(m_repo).first();
        QCOMPARE(issue.title, title);
    }

    void anInteractiveQuitAsksWhileAnAgentWorks_data() {
        QTest::addColumn<QStringList>("working");
        QTest::addColumn<bool>("bySignal");
        QTest::addColumn<QString>("question"); // empty: none asked
        QTest::addColumn<QString>("answer");   // a button, or "Return"
        QTest::addColumn<bool>("quits");
        const QString one = QStringLiteral("1 agent is still working. Quit and stop it?");
        QTest::newRow("none working: at once") << QStringList{} << false << ""
                                               << "" << true;
        QTest::newRow("one working, Cancel") << QStringList{"claude:a"} << false << one << "Cancel" << false;
        QTest::newRow("one working, Return takes Cancel")
            << QStringList{"claude:a"} << false << one << "Return" << false;
        QTest::newRow("two working, Quit") << QStringList{"claude:a", "codex:b"} << false
                                           << "2 agents are still working. Quit and stop them?"
                                           << "Quit" << true;
        QTest::newRow("SIGTERM never asks") << QStringList{"claude:a"} << true << ""
                                            << "" << true;
    }

    void anInteractiveQuitAsksWhileAnAgentWorks() {
        QFETCH(QStringList, working);
        QFETCH(bool, bySignal);
        QFETCH(QString, question);
        QFETCH(QString, answer);
        QFETCH(bool, quits);
        QTemporaryDir dir;
        Preferences preferences(dir.filePath(QStringLiteral("prefs.json")));
        // Shown in a host, as the board shows them: a quit ends their agents but leaves the views.
        QWidget host;
        QList<QPointer<FakeTerminalView>> views;
        EmbeddedTerminalManager terminals(&preferences, [&views, &host] {
            views.append(new FakeTerminalView);
            views.last()->setParent(&host);
            return views.last().data();
        });
        terminals.setWorkingCheck([&working](const QString& key) { return working.contains(key); });
        for (const QString& key :
             {QStringLiteral("claude:a"), QStringLiteral("codex:b"), QStringLiteral("claude:idle")})
            terminals.terminalView({"/p", TerminalLaunchMode::resume(key), false, Provider::claude}, key);
        QuitOnSignal onSignal;
        // As in the app, which lives on in the tray: closing the question is not a quit.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        const auto restore = qScopeGuard([] { QGuiApplication::setQuitOnLastWindowClosed(true); });

        QString failure;
        qsizetype keptAgents = -1;
        int terminatedWhileKept = 0;
        const int code = runUntilQuit(
            [&] {
                if (bySignal) {
                    ::raise(SIGTERM);
                    return;
                }
                requestQuit(&terminals, 500ms);
                if (question.isEmpty())
                    return;
                QMessageBox* box = visibleAlertTitled(question);
                if (!box) {
                    failure = QStringLiteral("no question");
                    return QCoreApplication::exit(2);
                }
                if (box->defaultButton()->accessibleName() != QLatin1String("Cancel"))
                    failure = QStringLiteral("Cancel is not the default");
                requestQuit(&terminals, 500ms); // a second Ctrl+Q: still the one question
                int shown = 0;
                for (QWidget* w : QApplication::topLevelWidgets())
                    shown += qobject_cast<QMessageBox*>(w) && w->isVisible() ? 1 : 0;
                if (shown != 1)
                    failure = QStringLiteral("%1 questions").arg(shown);
                if (answer == QLatin1String("Return")) {
                    QTest::keyClick(box, Qt::Key_Return);
                } else {
                    for (QPushButton* button : box->findChildren<QPushButton*>())
                        if (button->accessibleName() == answer)
                            button->click();
                }
                // Still running a moment later: the answer kept the app, and every agent with it.
                QTimer::singleShot(300, qApp, [&] {
                    keptAgents = terminals.terminals().size();
                    for (const QPointer<FakeTerminalView>& view : views)
                        terminatedWhileKept += view->terminateCount;
                    QCoreApplication::exit(5);
                });
            },
            10000);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(code, quits ? 0 : 5);
        QVERIFY(!visibleAlertTitled(question));
        if (quits) { // the agents end with the app
            QCOMPARE(views.size(), 3);
            for (const QPointer<FakeTerminalView>& view : views) {
                QVERIFY(view);
                QCOMPARE(view->terminateCount, 1);
            }
            QVERIFY(terminals.terminals().isEmpty());
        } else {
            QCOMPARE(keptAgents, 3);
            QCOMPARE(terminatedWhileKept, 0);
        }
    }
};

QUORVEL_TEST_MAIN(QuitTest)

} // namespace quit_test

#include "test_quit.moc"
