// The board window on a real coordinator: a fake HOME with real-shaped agent files, a fake
// "claude" on the PATH that records each start and writes its session into the history as the
// real agent does, real terminals and a real git working copy.
#include "app/MenuBarViewModel.h"
#include "model/SessionKey.h"
#include "sessions/SessionMonitor.h"
#include "support/AgentHomeBuilder.h"
#include "support/TempGitRepo.h"
#include "support/TempHome.h"
#include "system/Preferences.h"
#include "terminal/EmbeddedTerminalManager.h"
#include "terminal/EmbeddedTerminalView.h"
#include "terminal/SessionDetailView.h"
#include "views/board/BoardToolbar.h"
#include "views/board/BoardWindow.h"
#include "views/board/SessionPane.h"
#include "views/board/sidebar/SidebarView.h"
#include "views/common/EmptyState.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

constexpr auto kFirst = "0a1b2c3d-1111-2222-3333-444455556666";
constexpr auto kSecond = "9f8e7d6c-1111-2222-3333-444455556666";

// Starts: one line "<pid> <arguments>" per start in ~/agent-runs.log. A new session writes its
// history line with the identifier in lower case, as the agent does, then the agent waits.
constexpr auto kFakeAgent = R"SH(#!/bin/bash
echo "$$ $*" >> "$HOME/agent-runs.log"
id=""; previous=""
for argument in "$@"; do
    if [ "$previous" = "--session-id" ]; then id="$argument"; fi
    previous="$argument"
done
if [ -n "$id" ]; then
    lower=$(printf '%s' "$id" | tr 'A-Z' 'a-z')
    mkdir -p "$HOME/.claude"
    printf '{"display":"Started here","pastedContents":{},"timestamp":%s,"project":"%s","sessionId":"%s"}\n' \
        "$(date +%s%3N)" "$PWD" "$lower" >> "$HOME/.claude/history.jsonl"
fi
echo "agent ready: $*"
exec sleep 300
)SH";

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

} // namespace

class BoardWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_bin;
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<TempGitRepo> m_repo;
    std::unique_ptr<MenuBarViewModel> m_coordinator;
    QPointer<BoardWindow> m_board;
    QStringList m_opened;
    QList<AnalyticsSignal> m_sent;

    QStringList agentRuns() const {
        QFile log(m_home->filePath(QStringLiteral("agent-runs.log")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    BoardWindow* openBoard() {
        BoardWindow::Environment environment;
        environment.sendSignal = [this](AnalyticsSignal signal) { m_sent << signal; };
        m_board = new BoardWindow(
            m_coordinator.get(), [this](const QString& id) { m_opened << id; }, environment);
        m_board->show();
        if (!QTest::qWaitForWindowExposed(m_board))
            return nullptr;
        QCoreApplication::processEvents();
        return m_board;
    }

    AgentSession sessionNamed(const QString& id) const {
        const auto found = m_coordinator->session(id);
        return found ? *found : AgentSession{};
    }

private slots:
    void initTestCase() {
        QLoggingCategory::setFilterRules(QStringLiteral("com.tavrik.Quorvel.*.debug=false"));
        // The agent is looked up once per process: the fake one is first on the PATH before that.
        const QString agent = m_bin.filePath(QStringLiteral("claude"));
        QFile file(agent);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kFakeAgent);
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", m_bin.path().toUtf8() + ':' + qgetenv("PATH"));
    }

    void init() {
        m_home = std::make_unique<TempHome>();
        m_repo = std::make_unique<TempGitRepo>();
        AgentHomeBuilder home(m_home->path());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        home.addPrompt(QString::fromLatin1(kFirst), m_repo->path(), QStringLiteral("Fix the login page"),
                       now.addSecs(-120));
        home.addPrompt(QString::fromLatin1(kSecond), m_repo->path(), QStringLiteral("Write the docs"),
                       now.addSecs(-60));
        m_coordinator = std::make_unique<MenuBarViewModel>();
        m_coordinator->setRunToolPreset(RunToolPreset::web);
        m_coordinator->sessionMonitor()->startMonitoring();
        QTRY_VERIFY_WITH_TIMEOUT(m_coordinator->session(QString::fromLatin1(kSecond)).has_value(), 10000);
        m_opened.clear();
        m_sent.clear();
    }

    void cleanup() {
        delete m_board;
        m_coordinator->embeddedTerminalManager()->terminateAllTerminals();
        m_coordinator.reset();
        m_repo.reset();
        m_home.reset();
    }

    void theWindowIsLaidOutAsASplitViewWithItsPlaces() {
        BoardWindow* board = openBoard();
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
        BoardWindow* board = openBoard();
        QVERIFY(board);
        QuorvelBoardViewModel* vm = board->boardViewModel();
        vm->selectSession(sessionNamed(kFirst), true);
        QTRY_COMPARE(board->sessionPane()->currentWidget(), board->sessionPane()->sessionDetail());
        QTRY_COMPARE(agentRuns().size(), 1);
        QVERIFY(agentRuns().first().endsWith(QStringLiteral("--resume ") + kFirst));
        TerminalEmulatorView* first = board->sessionPane()->sessionDetail()->terminalHost()->terminal();
        QVERIFY(first);
        QVERIFY(board->selectedBoardProject());
        QCOMPARE(board->selectedBoardProject()->path, m_repo->path());

        vm->selectSession(sessionNamed(kSecond), true);
        QTRY_COMPARE(agentRuns().size(), 2);
        QTRY_VERIFY(board->sessionPane()->sessionDetail()->terminalHost()->terminal() != first);

        vm->selectSession(sessionNamed(kFirst), true);
        QTRY_COMPARE(board->sessionPane()->sessionDetail()->terminalHost()->terminal(), first);
        QTest::qWait(300);
        QCOMPARE(agentRuns().size(), 2); // the first agent was never started again
        QCOMPARE(first->parentWidget(), board->sessionPane()->sessionDetail()->terminalHost());
    }

    void aLaunchIsPromotedWithTheSameTerminalAndProcess() {
        BoardWindow* board = openBoard();
        QVERIFY(board);
        QuorvelBoardViewModel* vm = board->boardViewModel();
        vm->selectSession(sessionNamed(kFirst), false);
        QTRY_COMPARE(agentRuns().size(), 1);

        // "New…" in Sessions mode starts a session in the selected project.
        board->focusedValues().newSessionAction();
        QVERIFY(vm->pendingSession());
        const QString launchKey = vm->pendingSession()->id;
        QCOMPARE(vm->pendingSession()->projectPath, m_repo->path());
        QTRY_COMPARE(board->sessionPane()->currentWidget(), board->sessionPane()->launchHost());
        QTRY_COMPARE(agentRuns().size(), 2);
        const QString launchLine = agentRuns().at(1);
        QVERIFY2(launchLine.endsWith(QStringLiteral("--session-id ") + launchKey), qPrintable(launchLine));
        TerminalEmulatorView* launched = board->sessionPane()->launchHost()->terminal();
        QVERIFY(launched);
        QVERIFY(m_coordinator->embeddedTerminalManager()->terminals().contains(launchKey));

        // The agent wrote its session (in lower case); the monitor sees it and the board promotes.
        const QString sessionKeyText = QStringLiteral("claude:") + launchKey.toLower();
        QTRY_VERIFY_WITH_TIMEOUT(!vm->pendingSession(), 15000);
        QCOMPARE(vm->primarySelectedSessionKey(), sessionKeyText);
        QTRY_COMPARE(board->sessionPane()->currentWidget(), board->sessionPane()->sessionDetail());
        QTRY_COMPARE(board->sessionPane()->sessionDetail()->terminalHost()->terminal(), launched);
        const auto& terminals = m_coordinator->embeddedTerminalManager()->terminals();
        QVERIFY(terminals.contains(sessionKeyText));
        QVERIFY(!terminals.contains(launchKey));
        QTest::qWait(300);
        QCOMPARE(agentRuns().size(), 2); // not resumed in a second process
        const QString pid = launchLine.section(QLatin1Char(' '), 0, 0);
        QVERIFY2(QFileInfo::exists(QStringLiteral("/proc/") + pid), "the launched agent still runs");
    }

    void modesAndTheToolbar() {
        BoardWindow* board = openBoard();
        QVERIFY(board);
        BoardToolbar* toolbar = board->toolbar();
        QCOMPARE(visibleToolbarButtons(toolbar), QStringList{QStringLiteral("Run")});
        QVERIFY(!toolbar->runAction()->isEnabled()); // no project yet
        QCOMPARE(toolbar->runAction()->toolTip(), QStringLiteral("Run with Web (npm)"));
        QCOMPARE(toolbar->runAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+R")));

        board->boardViewModel()->selectSession(sessionNamed(kFirst), true);
        QTRY_VERIFY(toolbar->runAction()->isEnabled());

        // Plan mode: exactly "Add Issue" and "Calendar", and the plan page with its search field.
        board->setBoardMode(BoardMode::plan);
        QCoreApplication::processEvents();
        QCOMPARE(visibleToolbarButtons(toolbar),
                 (QStringList{QStringLiteral("Add Issue"), QStringLiteral("Calendar")}));
        QCOMPARE(board->detail()->currentWidget(), board->planPage());
        QCOMPARE(board->planFilterField()->placeholderText(), QStringLiteral("Filter issues"));
        QCOMPARE(m_coordinator->preferences()->string(QStringLiteral("boardMode")), QStringLiteral("plan"));
        QCOMPARE(toolbar->calendarAction()->toolTip(), QStringLiteral("Hide calendar"));
        toolbar->calendarAction()->trigger();
        QVERIFY(!board->showCalendarPane());
        QCoreApplication::processEvents();
        QCOMPARE(toolbar->calendarAction()->toolTip(), QStringLiteral("Show calendar"));
        QCOMPARE(m_coordinator->preferences()->value(QStringLiteral("showCalendarPane")), QVariant(false));

        // The mode and the calendar choice survive a new window.
        delete board;
        board = openBoard();
        QVERIFY(board);
        QCOMPARE(board->boardMode(), BoardMode::plan);
        QVERIFY(!board->showCalendarPane());
        QCOMPARE(board->detail()->currentWidget(), board->planPage());
        board->setBoardMode(BoardMode::sessions);
        QCOMPARE(m_coordinator->preferences()->string(QStringLiteral("boardMode")),
                 QStringLiteral("sessions"));
        QCOMPARE(board->detail()->currentWidget(), board->sessionsPage());
    }

    void runFromTheFocusedTerminalReportsAFailedRun() {
        m_coordinator->setRunToolPreset(RunToolPreset::xcode); // fails on Linux, with a message
        BoardWindow* board = openBoard();
        QVERIFY(board);
        board->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(board));
        board->boardViewModel()->selectSession(sessionNamed(kFirst), true);
        QTRY_VERIFY(board->sessionPane()->sessionDetail()->terminalHost()->terminal());
        TerminalEmulatorView* terminal = board->sessionPane()->sessionDetail()->terminalHost()->terminal();
        terminal->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), terminal);

        QTest::keyClick(terminal, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(board->runFailedAlert());
        QMessageBox* alert = board->runFailedAlert();
        QCOMPARE(alert->windowTitle(), QStringLiteral("Run Failed"));
        QCOMPARE(alert->informativeText(),
                 *m_coordinator->runError() +
                     QStringLiteral("\n\nIf this keeps happening, please reach out to the developer."));
        QCOMPARE(alert->textFormat(), Qt::PlainText);
        QPushButton* ok = nullptr;
        for (QAbstractButton* button : alert->buttons())
            if (button->text() == QStringLiteral("OK"))
                ok = qobject_cast<QPushButton*>(button);
        QVERIFY(ok);
        ok->click();
        QTRY_VERIFY(!m_coordinator->runError());
        QTRY_VERIFY(!board->runFailedAlert());
    }

    void everyShowSendsTheSignalAndOpensSetupUntilItIsDone() {
        BoardWindow* board = openBoard();
        QVERIFY(board);
        QCOMPARE(m_sent, QList<AnalyticsSignal>{AnalyticsSignal::boardOpened});
        QTRY_COMPARE(m_opened, QStringList{QStringLiteral("onboarding")});
        board->hide();
        board->show();
        QTRY_COMPARE(m_opened.size(), 2);
        QCOMPARE(m_sent.size(), 2);

        m_coordinator->preferences()->setValue(QStringLiteral("hasCompletedOnboarding"), true);
        delete board;
        m_opened.clear();
        QVERIFY(openBoard());
        QTest::qWait(50);
        QCOMPARE(m_sent.size(), 3);
        QVERIFY(m_opened.isEmpty());
    }

    void requestsFromElsewhereReachTheBoard() {
        // Asked for while the board was closed: honoured when it shows.
        m_coordinator->setPendingResumeSessionID(QString::fromLatin1(kSecond));
        BoardWindow* board = openBoard();
        QVERIFY(board);
        QuorvelBoardViewModel* vm = board->boardViewModel();
        QCOMPARE(vm->primarySelectedSessionKey(), QStringLiteral("claude:") + kSecond);
        QVERIFY(!m_coordinator->pendingResumeSessionID());

        // While open: a known session is selected, an unknown one only clears the request.
        m_coordinator->setPendingResumeSessionID(QStringLiteral("claude:") + kFirst);
        QCOMPARE(vm->primarySelectedSessionKey(), QStringLiteral("claude:") + kFirst);
        QVERIFY(!m_coordinator->pendingResumeSessionID());
        m_coordinator->setPendingResumeSessionID(QStringLiteral("no-such-session"));
        QVERIFY(!m_coordinator->pendingResumeSessionID());
        QCOMPARE(vm->primarySelectedSessionKey(), QStringLiteral("claude:") + kFirst);

        // A launch in progress keeps the board: the request is dropped.
        vm->startNewSessionInFolder(m_repo->path(), Provider::claude);
        const auto launch = vm->primarySelectedSessionKey();
        m_coordinator->setPendingResumeSessionID(QString::fromLatin1(kSecond));
        QVERIFY(!m_coordinator->pendingResumeSessionID());
        QCOMPARE(vm->primarySelectedSessionKey(), launch);
    }
};

QTEST_MAIN(BoardWindowTest)
#include "test_board_window.moc"
