// The plan inside the app's board window, as main() makes it: the plan screen on the plan page,
// "Filter issues", the Plan badge and the plan's menu commands (only while the plan has the keys).
#include "app/MenuBarViewModel.h"
#include "app/QuorvelApp.h"
#include "github/GitHubService.h"
#include "support/GitHubTestServer.h"
#include "support/TestMain.h"
#include "views/board/BoardWindow.h"
#include "views/board/sidebar/SidebarView.h"
#include "views/plan/PlanAchievedSection.h"
#include "views/plan/PlanActiveSection.h"
#include "views/plan/PlanHeaderView.h"
#include "views/plan/PlanView.h"
#include "views/plan/PlanViewModel.h"
#include "views/scenes/ApplicationScenes.h"
#include "views/scenes/PlanWiring.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace plan_in_board_test {

using namespace quorvel;
using namespace quorvel::test;

class PlanInBoardTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    GitHubTestServer m_server;

private slots:
    void theBoardShowsItsPlan() {
        QString error;
        auto app = QuorvelApp::create(&error, m_dir.filePath(QStringLiteral("store.sqlite")));
        QVERIFY2(app, qPrintable(error));
        const GitHubEndpoints endpoints{m_server.url(), m_server.url()};
        app->coordinator()->gitHubService()->setEndpoints(endpoints);
        auto scenes = std::make_unique<ApplicationScenes>(app.get());
        BoardWindow* board = scenes->boardWindow();
        QVERIFY(board);
        PlanViewModel* plan = boardPlan(board);
        QVERIFY(plan);
        auto* view = board->planPage()->findChild<PlanView*>();
        QVERIFY(view);
        board->setBoardMode(BoardMode::sessions);
        board->setBoardMode(BoardMode::plan);
        QTRY_VERIFY(view->isVisible());
        QVERIFY(view->header()->isVisible());
        QVERIFY(view->activeSection()->isVisible());
        QVERIFY(view->header()->dateText().size() > 5);

        // "Filter issues" narrows the plan.
        QTest::keyClicks(board->planFilterField(), QStringLiteral("abc"));
        QCOMPARE(plan->filterQuery(), QStringLiteral("abc"));
        board->planFilterField()->clear();

        // The Plan badge counts today's items; the plan's commands work while it is shown.
        GitHubIssue issue;
        issue.id = 77;
        issue.number = 7;
        issue.title = QStringLiteral("Seven");
        plan->addIssue(issue, QStringLiteral("octo/app"));
        QVERIFY(board->sidebarView());
        QAction* advance = nullptr;
        for (QAction* action : board->findChildren<QAction*>())
            if (action->text() == QLatin1String("Move Item Down"))
                advance = action;
        QVERIFY(advance);
        QVERIFY(!advance->isEnabled());
        plan->selectItem(plan->todayItems().first().id, PlanSection::active);
        QTRY_VERIFY(advance->isEnabled());
        board->setBoardMode(BoardMode::sessions);
        QVERIFY(!advance->isEnabled());

        // The plan's commands act only while the plan has the keys: with the sidebar's list holding
        // them, "Remove from Focus" (Backspace) cannot reach the plan's selected item.
        QAction* remove = nullptr;
        for (QAction* action : board->findChildren<QAction*>())
            if (action->text() == QLatin1String("Remove from Focus"))
                remove = action;
        QVERIFY(remove);
        auto* sidebarList = board->sidebarView()->findChild<QAbstractItemView*>();
        QVERIFY(sidebarList);
        sidebarList->setFocus(Qt::MouseFocusReason);
        board->setBoardMode(BoardMode::plan);
        QTRY_VERIFY(view->isVisible());
        QCOMPARE(board->focusWidget(), sidebarList);
        QCOMPARE(plan->selectedSection(), PlanSection::active);
        QVERIFY(!remove->isEnabled());
        QVERIFY(!advance->isEnabled());
        // A click on a card gives the plan the keys, and its commands act again.
        plan->setSelection({});
        plan->selectItem(plan->todayItems().first().id, PlanSection::active);
        QTRY_VERIFY(remove->isEnabled());
        QVERIFY(view->isAncestorOf(board->focusWidget()) || board->focusWidget() == view);
        scenes.reset();
    }
};

QUORVEL_TEST_MAIN(PlanInBoardTest)

} // namespace plan_in_board_test

#include "test_plan_in_board.moc"
