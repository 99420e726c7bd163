// Quitting while a sheet waits on GitHub: the sheet refuses to close while it saves, yet a quit (the
// menu's, the tray's) or SIGTERM ends the application, after giving the save a short time to finish.
#include "app/ApplicationQuit.h"
#include "app/IssueWorkLinkStore.h"
#include "app/MenuBarViewModel.h"
#include "app/QuitOnSignal.h"
#include "app/QuorvelBoardViewModel.h"
#include "github/GitHubService.h"
#include "support/TestMain.h"
#include "support/ViewFixture.h"
#include "views/issues/EditIssueSheet.h"
#include "views/issues/IssuesInspectorView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <csignal>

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
    static int runUntilQuit(const std::function<void()>& quit) {
        QTimer::singleShot(0, qApp, quit);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        guard.start(30000);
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
};

QUORVEL_TEST_MAIN(QuitTest)
#include "test_quit.moc"
