// The board's session pane over real terminals: a fake HOME with two Claude sessions, a fake
// "claude" on the PATH that records each start, and the board switching between them.
#include "BoardFixture.h"
#include "support/TestMain.h"

#include "support/AgentHomeBuilder.h"
#include "support/VisibleAlerts.h"
#include "terminal/EmbeddedTerminalManager.h"
#include "terminal/EmbeddedTerminalView.h"
#include "terminal/SessionDetailView.h"
#include "views/board/SessionPane.h"
#include "views/board/sidebar/SidebarListModel.h"
#include "views/board/sidebar/SidebarListView.h"
#include "views/board/sidebar/SidebarView.h"
#include "views/common/EmptyState.h"

#include <QtTest>

namespace board_terminal_pane_test {

using namespace quorvel;
using namespace quorvel::test;

// The sidebar rows showing a launch ("New Session").
int launchRows(SidebarView* sidebar) {
    sidebar->flushUpdates();
    QAbstractItemModel* model = sidebar->listView()->model();
    int count = 0;
    for (int s = 0; s < model->rowCount(); ++s)
        for (int r = 0; r < model->rowCount(model->index(s, 0)); ++r)
            if (model->index(r, 0, model->index(s, 0)).data(Qt::AccessibleTextRole) ==
                QStringLiteral("New Session"))
                ++count;
    return count;
}

class BoardTerminalPaneTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_bin;
    std::unique_ptr<BoardFixture> m_f;

    void touch(const QString& name) {
        QFile file(m_f->home->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    int runsOf(const QString& what) const {
        return int(m_f->agentRuns().filter(what, Qt::CaseInsensitive).size());
    }
    EmbeddedTerminalView* sessionHost(BoardWindow* board) const {
        return board->sessionPane()->sessionDetail()->terminalHost();
    }
    // Whether the pane shows the running terminal of `id`, uncovered.
    bool showsAgentOf(BoardWindow* board, const QString& id) const {
        EmbeddedTerminalView* host = sessionHost(board);
        const auto entry =
            m_f->coordinator->embeddedTerminalManager()->terminals().value(QStringLiteral("claude:") + id);
        return entry && entry->terminal && host->terminal() == entry->terminal &&
               entry->terminal->parentWidget() == host && entry->terminal->isVisible() &&
               board->sessionPane()->currentWidget() == board->sessionPane()->sessionDetail() &&
               host->findChildren<QWidget*>(QStringLiteral("terminalLoadingOverlay")).isEmpty();
    }

private slots:
    void initTestCase() { installFakeAgent(m_bin); }
    void init() { m_f = std::make_unique<BoardFixture>(); }
    void cleanup() { m_f.reset(); }

    // Whatever the order and pace of the choices, the chosen session's agent is on screen once its
    // reveal is over.
    void theChosenAgentIsAlwaysShown_data() {
        QTest::addColumn<QString>("sequence"); // 'a' and 'b' in the order chosen
        QTest::addColumn<int>("gapMs");
        for (const int gap : {0, 50, 150, 500, 1000}) {
            QTest::addRow("a b a, %d ms apart", gap) << QStringLiteral("aba") << gap;
            QTest::addRow("a b a b a, %d ms apart", gap) << QStringLiteral("ababa") << gap;
        }
        QTest::newRow("a a b b a, 100 ms apart") << QStringLiteral("aabba") << 100;
        QTest::newRow("a b a b, 300 ms apart") << QStringLiteral("abab") << 300;
    }
    void theChosenAgentIsAlwaysShown() {
        QFETCH(QString, sequence);
        QFETCH(int, gapMs);
        BoardWindow* board = m_f->openBoard();
        QVERIFY(board);
        QuorvelBoardViewModel* vm = board->boardViewModel();
        // Both agents run first, so every later choice comes back to a running terminal.
        vm->selectSession(m_f->session(kFirstSession), true);
        QTRY_VERIFY(showsAgentOf(board, kFirstSession));
        vm->selectSession(m_f->session(kSecondSession), true);
        QTRY_VERIFY(showsAgentOf(board, kSecondSession));

        for (const QChar which : sequence) {
            vm->selectSession(m_f->session(which == 'a' ? kFirstSession : kSecondSession), true);
            QTest::qWait(gapMs);
        }
        const QString last = sequence.endsWith('a') ? kFirstSession : kSecondSession;
        QTRY_VERIFY_WITH_TIMEOUT(showsAgentOf(board, last), 6000);
        QVERIFY(!sessionHost(board)->isStabilizing());
        QCOMPARE(m_f->agentRuns().size(), 2); // never a second start
    }

    // An agent that ended stays ended through refreshes and changes of its session's record,
    // until the user chooses the session again.
    void anEndedAgentStaysEnded() {
        BoardWindow* board = m_f->openBoard();
        QVERIFY(board);
        touch(QStringLiteral("agent-exits"));
        QuorvelBoardViewModel* vm = board->boardViewModel();
        EmbeddedTerminalManager* manager = m_f->coordinator->embeddedTerminalManager();
        const QString key = QStringLiteral("claude:") + kFirstSession;
        vm->selectSession(m_f->session(kFirstSession), true);
        QTRY_COMPARE(runsOf(QStringLiteral("--resume ") + kFirstSession), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!manager->terminals().contains(key), 10000);
        TerminalEmulatorView* ended = sessionHost(board)->terminal();
        QVERIFY(ended);

        // The session's record changes (a new prompt), the monitor refreshes, a setting the resume
        // is made with changes.
        AgentHomeBuilder(m_f->home->path())
            .addPrompt(QString::fromLatin1(kFirstSession), m_f->repo->path(), QStringLiteral("And the tests"),
                       QDateTime::currentDateTimeUtc());
        for (int i = 0; i < 3; ++i) {
            const QDateTime before = m_f->coordinator->sessionMonitor()->lastRefresh();
            m_f->coordinator->sessionMonitor()->refreshSessions();
            QTRY_VERIFY(m_f->coordinator->sessionMonitor()->lastRefresh() != before);
        }
        QTRY_VERIFY(m_f->session(kFirstSession).lastActive > QDateTime::currentDateTimeUtc().addSecs(-30));
        m_f->coordinator->settings()->setSkipPermissions(!m_f->coordinator->settings()->skipPermissions());
        QTest::qWait(500);
        QCOMPARE(runsOf(QStringLiteral("--resume ") + kFirstSession), 1);
        QCOMPARE(sessionHost(board)->terminal(), ended); // the ended session stays on screen
        QVERIFY(!manager->terminals().contains(key));

        // The provider picker goes to the other agent and back: the ended agent is shown again,
        // ended, not started.
        m_f->coordinator->settings()->setProviderMode(ProviderMode::both);
        m_f->coordinator->settings()->setProviderFilter(Provider::codex);
        QTRY_VERIFY(vm->activeTerminalKey() != key);
        m_f->coordinator->settings()->setProviderFilter(Provider::claude);
        QTRY_COMPARE(vm->activeTerminalKey(), key);
        QTRY_COMPARE(sessionHost(board)->terminal(), ended);
        QTest::qWait(500);
        QCOMPARE(runsOf(QStringLiteral("--resume ") + kFirstSession), 1);
        QCOMPARE(sessionHost(board)->terminal(), ended);

        // Chosen again, it starts again, once.
        vm->selectSession(m_f->session(kSecondSession), true);
        vm->selectSession(m_f->session(kFirstSession), true);
        QTRY_COMPARE(runsOf(QStringLiteral("--resume ") + kFirstSession), 2);
        QTest::qWait(500);
        QCOMPARE(runsOf(QStringLiteral("--resume ") + kFirstSession), 2);
    }

    // A launch whose agent ends or never gets going without writing a session leaves the sidebar,
    // pending or set aside, saying why; it is never started again.
    void aLaunchThatEndsWithoutASessionLeaves() {
        BoardWindow* board = m_f->openBoard();
        QVERIFY(board);
        QuorvelBoardViewModel* vm = board->boardViewModel();
        SidebarView* sidebar = board->sidebarView();
        EmbeddedTerminalManager* manager = m_f->coordinator->embeddedTerminalManager();

        // Pending: the agent cannot start.
        touch(QStringLiteral("agent-fails"));
        vm->startNewSessionInFolder(m_f->repo->path(), Provider::claude);
        const QString failed = vm->pendingSession()->id;
        QTRY_COMPARE(runsOf(failed), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!vm->pendingSession(), 10000);
        QCOMPARE(launchRows(sidebar), 0);
        QVERIFY(!manager->terminals().contains(failed));
        QTRY_COMPARE(board->sessionPane()->currentWidget(), board->sessionPane()->selectSession());
        QVERIFY(QFile::remove(m_f->home->filePath(QStringLiteral("agent-fails"))));
        // The alert telling why, closed once read: its text.
        const QString title = QStringLiteral("The agent stopped before its session began");
        const auto reason = [&title]() -> QString {
            QMessageBox* alert = visibleAlertTitled(title);
            if (!alert)
                return {};
            const QString text = alert->informativeText();
            alert->close();
            return text;
        };
        QString told;
        QTRY_VERIFY(visibleAlertTitled(title));
        told = reason();
        QVERIFY2(told.contains(failed) && told.contains(QStringLiteral("ended with exit status 127.")),
                 qPrintable(told));

        // Set aside: a launch waiting for its first prompt, then another row is chosen, then its
        // agent ends.
        touch(QStringLiteral("agent-hold"));
        vm->startNewSessionInFolder(m_f->repo->path(), Provider::claude);
        const QString aside = vm->pendingSession()->id;
        QTRY_COMPARE(runsOf(aside), 1);
        vm->setPendingLaunchAside();
        vm->selectSession(m_f->session(kFirstSession), true);
        QCOMPARE(launchRows(sidebar), 1);
        QTRY_VERIFY(manager->terminals().contains(aside));
        touch(QStringLiteral("agent-fails"));
        QTRY_VERIFY_WITH_TIMEOUT(vm->setAsideLaunches().isEmpty(), 10000);
        QCOMPARE(launchRows(sidebar), 0);
        QVERIFY(!manager->terminals().contains(aside));
        QCOMPARE(vm->primarySelectedSessionKey(), QStringLiteral("claude:") + kFirstSession);
        QTRY_VERIFY(visibleAlertTitled(title));
        told = reason();
        QVERIFY2(told.contains(aside) && told.contains(QStringLiteral("ended with exit status 127.")),
                 qPrintable(told));
        QTest::qWait(300);
        QCOMPARE(runsOf(failed), 1);
        QCOMPARE(runsOf(aside), 1);
    }
};

QUORVEL_TEST_MAIN(BoardTerminalPaneTest)

} // namespace board_terminal_pane_test

#include "test_board_terminal_pane.moc"
