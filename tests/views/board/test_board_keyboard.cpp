// The board by keyboard alone: F6 and Shift+F6 go round the panes from anywhere (the terminal and
// the plan included) and never reach the agent; the arrows in the session list only select, Return
// on a row hands the keys to its terminal; a sheet gives the keys back to the control that opened it.
#include "BoardFixture.h"
#include "support/TestMain.h"
#include "terminal/EmbeddedTerminalView.h"
#include "terminal/SessionDetailView.h"
#include "terminal/TerminalEmulator.h"
#include "terminal/TerminalView.h"
#include "views/board/BoardToolbar.h"
#include "views/board/PaneFocus.h"
#include "views/board/SessionPane.h"
#include "views/board/sidebar/SidebarListModel.h"
#include "views/board/sidebar/SidebarListView.h"
#include "views/board/sidebar/SidebarView.h"
#include "views/common/FilterBar.h"
#include "views/git/BranchPicker.h"
#include "views/git/GitPopover.h"
#include "views/plan/PlanView.h"
#include "views/scenes/IssuesWiring.h"
#include "views/scenes/PlanWiring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

namespace board_keyboard_test {

using namespace quorvel;
using namespace quorvel::test;

// Which of the board's panes holds the focus: "sidebar", "centre", "issues", "plan", "calendar".
QString focusedPane(BoardWindow* board) {
    const QList<FocusPane> panes = board->focusPanes();
    const int index = PaneFocus::paneIndexOf(QApplication::focusWidget(), panes);
    if (index < 0)
        return QStringLiteral("none");
    QWidget* root = panes.at(index).root;
    if (root == board->sidebarColumn())
        return QStringLiteral("sidebar");
    if (root == board->sessionPane())
        return QStringLiteral("centre");
    if (root == board->inspectorColumn())
        return QStringLiteral("issues");
    if (root == board->planPage())
        return QStringLiteral("plan");
    return root->accessibleName().toLower();
}

// Everything the agent's terminal shows (the pseudo-terminal echoes what reaches the agent).
QString screen(TerminalView* terminal) {
    QStringList lines;
    for (int row = 0; row < terminal->emulator().rows(); ++row)
        lines << terminal->emulator().screenText(row);
    return lines.join(QLatin1Char('\n'));
}

class BoardKeyboardTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_bin;
    std::unique_ptr<BoardFixture> m_f;

    BoardWindow* openFullBoard() {
        BoardWindow* board = m_f->openBoard();
        if (!board)
            return nullptr;
        attachIssuesArea(board);
        attachPlanArea(board);
        board->activateWindow();
        if (!QTest::qWaitForWindowActive(board))
            return nullptr;
        return board;
    }

    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

private slots:
    void initTestCase() { installFakeAgent(m_bin); }
    void init() { m_f = std::make_unique<BoardFixture>(); }
    void cleanup() { m_f.reset(); }

    void sessionsArePickedAndEnteredByKeysAndF6LeavesTheTerminal() {
        BoardWindow* board = openFullBoard();
        QVERIFY(board);
        board->setBoardMode(BoardMode::sessions);
        SidebarListView* list = board->sidebarView()->listView();
        auto* model = static_cast<SidebarListModel*>(list->model());
        list->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), list);

        // The arrows choose a session: its agent starts and shows, the keys stay in the list.
        const QModelIndex first = model->rowIndexes(QStringLiteral("claude:") + kFirstSession).value(0);
        QVERIFY(first.isValid());
        list->setCurrentIndex(model->index(0, 0));
        while (list->currentIndex() != first) {
            const QModelIndex before = list->currentIndex();
            QTest::keyClick(list, Qt::Key_Down);
            QVERIFY2(list->currentIndex() != before, "the arrows stopped before the session's row");
        }
        EmbeddedTerminalView* host = board->sessionPane()->sessionDetail()->terminalHost();
        QTRY_VERIFY(host->terminal() && host->terminal()->isVisible() && !host->isStabilizing());
        auto* terminal = qobject_cast<TerminalView*>(host->terminal());
        QVERIFY(terminal);
        QTRY_VERIFY_WITH_TIMEOUT(screen(terminal).contains(QStringLiteral("agent ready")), 10000);
        QTest::qWait(700); // the longest a reveal's focus takes
        QCOMPARE(QApplication::focusWidget(), list);

        // Return goes into its terminal; what is typed then reaches the agent.
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), terminal);
        QTest::keyClicks(terminal, QStringLiteral("hello"));
        QTRY_VERIFY(screen(terminal).contains(QStringLiteral("hello")));

        // F6 and Shift+F6 go round the panes from the terminal and back into it.
        const QList<QPair<bool, QString>> steps = {{true, "issues"},   {true, "sidebar"}, {true, "centre"},
                                                   {false, "sidebar"}, {false, "issues"}, {false, "centre"}};
        for (const auto& [forward, pane] : steps) {
            press(Qt::Key_F6, forward ? Qt::NoModifier : Qt::ShiftModifier);
            QCOMPARE(focusedPane(board), pane);
        }
        QCOMPARE(QApplication::focusWidget(), terminal);
        // The sidebar gets back the control it had: the list, on the row last chosen.
        press(Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(list->currentIndex(), first);

        // Not one of those keys reached the agent (the pseudo-terminal would have echoed "^[").
        QTest::qWait(300);
        QVERIFY2(!screen(terminal).contains(QStringLiteral("^[")), qPrintable(screen(terminal)));

        // The keys are in the View menu, where they can be found.
        QStringList viewItems;
        for (QAction* menu : board->menuBar()->actions())
            if (menu->text() == QLatin1String("View"))
                for (QAction* item : menu->menu()->actions())
                    if (!item->shortcut().isEmpty())
                        viewItems << item->text() + QLatin1Char(' ') + item->shortcut().toString();
        QVERIFY2(viewItems.contains(QStringLiteral("Next Pane F6")), qPrintable(viewItems.join(", ")));
        QVERIFY2(viewItems.contains(QStringLiteral("Previous Pane Shift+F6")),
                 qPrintable(viewItems.join(", ")));
    }

    // Found by typing in the sidebar's filter: Down goes from the field to the first session
    // that matches, choosing it; Return then hands the keys to its terminal.
    void aSessionIsFoundFromTheFilterByKeys() {
        BoardWindow* board = openFullBoard();
        QVERIFY(board);
        board->setBoardMode(BoardMode::sessions);
        SidebarListView* list = board->sidebarView()->listView();
        QLineEdit* field = board->sidebarView()->filterBar()->queryField();
        field->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(field, QStringLiteral("docs"));
        auto* model = static_cast<SidebarListModel*>(list->model());
        const QString key = QStringLiteral("claude:") + kSecondSession;
        QTRY_VERIFY(model->rowIndexes(QStringLiteral("claude:") + kFirstSession).isEmpty());

        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(list->currentIndex(), model->rowIndexes(key).value(0));
        QTRY_COMPARE(board->boardViewModel()->primarySelectedSessionKey(), key);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<TerminalView*>(QApplication::focusWidget()));
    }

    // A project header is a stop for the arrows (Return folds it), not a choice: the session
    // shown stays, with its terminal and its project's issues.
    void theArrowsPassAProjectHeaderKeepingTheSession() {
        BoardWindow* board = openFullBoard();
        QVERIFY(board);
        board->setBoardMode(BoardMode::sessions);
        SidebarListView* list = board->sidebarView()->listView();
        auto* model = static_cast<SidebarListModel*>(list->model());
        const QString key = QStringLiteral("claude:") + kSecondSession;
        const QModelIndex row = model->rowIndexes(key).value(0);
        QVERIFY(row.isValid());
        const QModelIndex header = list->indexAbove(row);
        QVERIFY(model->sectionAt(header));
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(row);
        QTRY_COMPARE(board->boardViewModel()->primarySelectedSessionKey(), key);
        EmbeddedTerminalView* host = board->sessionPane()->sessionDetail()->terminalHost();
        QTRY_VERIFY(host->terminal() && host->terminal()->isVisible());

        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->currentIndex(), header);
        QTest::qWait(100);
        QCOMPARE(board->boardViewModel()->primarySelectedSessionKey(), key);
        QCOMPARE(board->sessionPane()->currentWidget(), board->sessionPane()->sessionDetail());
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isExpanded(header));
        QCOMPARE(board->boardViewModel()->primarySelectedSessionKey(), key);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(list->isExpanded(header));
        // Down again: the row is chosen once more, as it was.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex(), row);
        QCOMPARE(board->boardViewModel()->primarySelectedSessionKey(), key);
    }

    // Return presses the board's own painted buttons as Space does: the sidebar's rows, the
    // branch picker.
    void returnPressesPaintedButtons() {
        BoardWindow* board = openFullBoard();
        QVERIFY(board);
        board->setBoardMode(BoardMode::sessions);
        board->boardViewModel()->selectSession(m_f->session(kFirstSession), true);
        const auto button = [board](const QString& name) -> QAbstractButton* {
            for (QAbstractButton* candidate : board->findChildren<QAbstractButton*>())
                if (candidate->accessibleName() == name && candidate->isVisible())
                    return candidate;
            return nullptr;
        };
        const auto pressReturn = [](QAbstractButton* target) {
            QVERIFY(target);
            target->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), target);
            QTest::keyClick(target, Qt::Key_Return);
        };

        QTRY_VERIFY(button(QStringLiteral("Plan")));
        pressReturn(button(QStringLiteral("Plan")));
        QCOMPARE(board->boardMode(), BoardMode::plan);
        pressReturn(button(QStringLiteral("Sessions")));
        QCOMPARE(board->boardMode(), BoardMode::sessions);

        auto* picker = board->findChild<BranchPicker*>();
        QVERIFY(picker);
        // It opens once the working copy's branch is known.
        QTRY_VERIFY_WITH_TIMEOUT(picker->isVisible() && picker->isEnabled() && picker->inputs().currentBranch,
                                 10000);
        pressReturn(picker);
        QTRY_VERIFY(picker->isPopoverPresented());
        QTRY_COMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("Find branch"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!picker->isPopoverPresented());
        QTRY_COMPARE(QApplication::focusWidget(), picker);
    }

    // The toolbar lies outside the panes: F6 goes on to the first pane, Shift+F6 to the last.
    void f6LeavesTheToolbarForThePanes() {
        BoardWindow* board = openFullBoard();
        QVERIFY(board);
        board->setBoardMode(BoardMode::sessions);
        board->boardViewModel()->selectSession(m_f->session(kFirstSession), true);
        QAbstractButton* fetch = nullptr;
        for (QAbstractButton* button : board->toolbar()->findChildren<QAbstractButton*>())
            if (button->accessibleName() == QLatin1String("Fetch") && button->isVisible())
                fetch = button;
        QVERIFY(fetch);
        QTRY_VERIFY(fetch->isEnabled());
        for (const bool forward : {true, false}) {
            fetch->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), fetch);
            press(Qt::Key_F6, forward ? Qt::NoModifier : Qt::ShiftModifier);
            QCOMPARE(focusedPane(board), forward ? QStringLiteral("sidebar") : QStringLiteral("issues"));
        }
    }

    void f6GoesRoundThePlanAndTheCalendar() {
        BoardWindow* board = openFullBoard();
        QVERIFY(board);
        board->setShowCalendarPane(true);
        board->setBoardMode(BoardMode::plan);
        auto* plan = board->planPage()->findChild<PlanView*>();
        QVERIFY(plan);
        QTRY_VERIFY(plan->isVisible() && plan->calendarPane() && plan->calendarPane()->isVisible());
        board->sidebarView()->listView()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focusedPane(board), QStringLiteral("sidebar"));
        press(Qt::Key_F6);
        // The plan itself takes the keys (its arrows move its selection), not its search field.
        QCOMPARE(QApplication::focusWidget(), plan);
        // A calendar with nothing to operate (no calendars here) is passed over...
        press(Qt::Key_F6);
        QCOMPARE(focusedPane(board), QStringLiteral("sidebar"));
        // ...and visited once it has a control.
        auto* control = new QPushButton(QStringLiteral("Today"), plan->calendarPane());
        control->show();
        press(Qt::Key_F6);
        press(Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), control);
        press(Qt::Key_F6);
        QCOMPARE(focusedPane(board), QStringLiteral("sidebar"));

        // Hidden, the calendar is passed over.
        board->setShowCalendarPane(false);
        QTRY_VERIFY(!plan->calendarPane()->isVisible());
        press(Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(focusedPane(board), QStringLiteral("plan"));
        press(Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(focusedPane(board), QStringLiteral("sidebar"));
    }

    // Shift+F10 opens the menu the Menu key opens, for the keyboard's row.
    void shiftF10OpensTheContextMenu() {
        BoardWindow* board = openFullBoard();
        QVERIFY(board);
        SidebarListView* list = board->sidebarView()->listView();
        auto* model = static_cast<SidebarListModel*>(list->model());
        const QModelIndex row = model->rowIndexes(QStringLiteral("claude:") + kSecondSession).value(0);
        QVERIFY(row.isValid());
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(row);
        QTRY_COMPARE(QApplication::focusWidget(), list);

        const QPoint at = list->visualRect(row).center();
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list, &menuKey);
        auto* expected = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(expected);
        QStringList expectedItems;
        for (QAction* action : expected->actions())
            expectedItems << action->text();
        expected->close();
        QTRY_VERIFY(!QApplication::activePopupWidget());

        QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList items;
        for (QAction* action : menu->actions())
            items << action->text();
        QCOMPARE(items, expectedItems);
        QVERIFY(items.size() > 2);
        menu->close();
    }

    void aLaunchHandsItsTerminalTheKeys() {
        BoardWindow* board = openFullBoard();
        QVERIFY(board);
        board->setBoardMode(BoardMode::sessions);
        SidebarListView* list = board->sidebarView()->listView();
        auto* model = static_cast<SidebarListModel*>(list->model());
        // A session of the project chosen first, so "New Session" starts one in it.
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(model->rowIndexes(QStringLiteral("claude:") + kFirstSession).value(0));
        EmbeddedTerminalView* chosen = board->sessionPane()->sessionDetail()->terminalHost();
        QTRY_VERIFY(chosen->terminal() && chosen->terminal()->isVisible());

        QAbstractButton* newSession = nullptr;
        for (QAbstractButton* button : board->sidebarView()->findChildren<QAbstractButton*>())
            if (button->accessibleName() == QLatin1String("New Session"))
                newSession = button;
        QVERIFY(newSession);
        newSession->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), newSession);
        QTest::keyClick(newSession, Qt::Key_Return);

        // The new agent's terminal has the keys: what is typed next reaches it.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<TerminalView*>(QApplication::focusWidget()), 5000);
        auto* terminal = static_cast<TerminalView*>(QApplication::focusWidget());
        QVERIFY(terminal != chosen->terminal());
        QTRY_VERIFY_WITH_TIMEOUT(screen(terminal).contains(QStringLiteral("agent ready")), 10000);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hello"));
        QTRY_VERIFY(screen(terminal).contains(QStringLiteral("hello")));
    }

    void aSheetGivesTheKeysBackToItsOpener() {
        BoardWindow* board = openFullBoard();
        QVERIFY(board);
        board->setBoardMode(BoardMode::plan);
        const auto findAddIssue = [board]() -> QAbstractButton* {
            for (QAbstractButton* button : board->toolbar()->findChildren<QAbstractButton*>())
                if (button->accessibleName() == QLatin1String("Add Issue") && button->isVisible())
                    return button;
            return nullptr;
        };
        QTRY_VERIFY(findAddIssue());
        QAbstractButton* addIssue = findAddIssue();
        addIssue->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), addIssue);
        // Return presses the focused button, as Space does.
        QTest::keyClick(addIssue, Qt::Key_Return);
        QTRY_VERIFY(board->createIssueSheet() && board->createIssueSheet()->isVisible());
        QDialog* sheet = board->createIssueSheet();
        QTRY_VERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!sheet->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), addIssue);
    }
};

QUORVEL_TEST_MAIN(BoardKeyboardTest)

} // namespace board_keyboard_test

#include "test_board_keyboard.moc"
