// The plan screen over the fixture data: what an empty and a planned day show, keys (Tab, one
// Backspace, text fields, an editor reached and left, the menu key), drops from drag data, the failure alert,
// and starting work.
#include "app/IssueWorkLinkStore.h"
#include "app/MainMenuCommands.h"
#include "app/MenuBarViewModel.h"
#include "app/QuorvelBoardViewModel.h"
#include "app/RepositoryLinker.h"
#include "github/GitHubService.h"
#include "model/SessionKey.h"
#include "sessions/LinkResolver.h"
#include "sessions/SessionMonitor.h"
#include "support/AwaitTask.h"
#include "support/TempGitRepo.h"
#include "support/TestMain.h"
#include "support/ViewFixture.h"
#include "support/VisibleAlerts.h"
#include "support/XvfbRerun.h"
#include "system/MonitoredRepoStore.h"
#include "system/Preferences.h"
#include "views/common/EmptyState.h"
#include "views/common/Pill.h"
#include "views/common/StartWorkSheet.h"
#include "views/plan/PlanAchievedSection.h"
#include "views/plan/PlanActiveSection.h"
#include "views/plan/PlanCardList.h"
#include "views/plan/PlanSummaryStrip.h"
#include "views/plan/PlanView.h"
#include "views/plan/PlanViewModel.h"
#include "views/plan/backlog/BacklogExpandedRow.h"
#include "views/plan/backlog/BacklogListAccessible.h"
#include "views/plan/backlog/BacklogPillsView.h"
#include "views/plan/backlog/PlanBacklogSection.h"
#include "views/plan/cards/InlineIssueEditor.h"
#include "views/plan/cards/PlanItemActionButton.h"
#include "views/plan/cards/PlanItemCard.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace plan_screen_test {

using namespace quorvel;
using namespace quorvel::test;

StartWorkSheet* openSheet() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* sheet = qobject_cast<StartWorkSheet*>(w); sheet && sheet->isVisible())
            return sheet;
    return nullptr;
}

// The first element under `root` (depth first) that screen readers know by `name`.
QAccessibleInterface* accessibleNamed(QAccessibleInterface* root, const QString& name) {
    if (!root)
        return nullptr;
    if (root->text(QAccessible::Name) == name)
        return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* found = accessibleNamed(root->child(i), name))
            return found;
    return nullptr;
}

void closeAlerts() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            box->reject();
}

// Drops `payload` on `target` as a drag would.
bool drop(QWidget* target, const PlanDragItem& payload) {
    std::unique_ptr<QMimeData> data = payload.toMimeData();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropEvent(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                         Qt::NoModifier);
    QApplication::sendEvent(target, &dropEvent);
    return dropEvent.isAccepted();
}

class PlanScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ViewFixture> m_fixture;
    std::unique_ptr<IssueWorkLinkStore> m_links;
    std::unique_ptr<QuorvelBoardViewModel> m_board;
    QString m_repo;
    QString m_projectPath;
    QList<GitHubIssue> m_open;

    struct Screen {
        std::unique_ptr<QWidget> window;
        std::unique_ptr<PlanViewModel> plan;
        PlanView* view = nullptr;
        QList<BoardMode> modes;
    };

    std::unique_ptr<Screen> makeScreen() {
        auto screen = std::make_unique<Screen>();
        MenuBarViewModel& vm = m_fixture->coordinator();
        // Each screen starts from an empty store.
        vm.preferences()->remove(QLatin1String(kDailyPlansKey));
        PlanViewModel::Options options;
        options.watchDayChanges = false;
        screen->plan = std::make_unique<PlanViewModel>(vm.preferences(), options);
        PlanScreenInputs inputs;
        inputs.viewModel = &vm;
        inputs.planViewModel = screen->plan.get();
        inputs.boardViewModel = m_board.get();
        inputs.services = PlanViewServices::fromCoordinator(&vm, nullptr, screen->plan.get());
        Screen* raw = screen.get();
        inputs.setBoardMode = [raw](BoardMode mode) { raw->modes.append(mode); };
        screen->window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(screen->window.get());
        screen->view = new PlanView(inputs, screen->window.get());
        layout->addWidget(screen->view);
        screen->window->resize(900, 800);
        screen->window->show();
        return screen;
    }

private slots:
    void initTestCase() {
        m_fixture = std::make_unique<ViewFixture>();
        QVERIFY(m_fixture->start());
        MenuBarViewModel& vm = m_fixture->coordinator();
        if (const auto project = m_fixture->projectWithIssues(3)) {
            m_repo = project->repo;
            m_projectPath = project->path;
            m_open = vm.gitHubService()->issues().value(m_repo);
        }
        QVERIFY2(!m_repo.isEmpty(), "no fixture project with issues");
        m_links = std::make_unique<IssueWorkLinkStore>(vm.preferences());
        m_board = std::make_unique<QuorvelBoardViewModel>(m_links.get());
    }

    void cleanup() { closeAlerts(); }

    void anEmptyAndAPlannedDay() {
        auto screen = makeScreen();
        PlanView* view = screen->view;
        QVERIFY(view->summaryStrip()->shownTexts().isEmpty());
        QVERIFY(view->activeSection()->emptyState()->isVisible());
        QCOMPARE(view->activeSection()->emptyState()->description(),
                 QStringLiteral(
                     "Drag an issue here from the backlog, or select one and press Ctrl+Shift+Return."));
        QVERIFY(view->achievedSection()->emptyState()->isVisible());

        PlanViewModel* plan = screen->plan.get();
        plan->addIssue(m_open.at(0), m_repo);
        plan->addIssue(m_open.at(1), m_repo);
        plan->addIssue(m_open.at(2), m_repo);
        plan->markInProgress(plan->todayItems().at(2).id, QStringLiteral("s"));
        QCOMPARE(view->summaryStrip()->shownTexts(),
                 (QStringList{QStringLiteral("2 focused"), QStringLiteral("1 in progress"),
                              QStringLiteral("0/3")}));
        QCOMPARE(view->activeSection()->cardList()->order().size(), 3);
        QCOMPARE(view->activeSection()->cardList()->order().first(), plan->todayItems().at(2).id);
        QVERIFY(!view->activeSection()->emptyState()->isVisible());
        // A search that hides everything leaves the counts alone and shows the empty state.
        plan->setFilterQuery(QStringLiteral("no title has this"));
        QVERIFY(view->activeSection()->emptyState()->isVisible());
        QCOMPARE(view->summaryStrip()->shownTexts().size(), 3);
        // The cards are kept, not remade, when the search goes.
        PlanItemCardBase* card = view->activeSection()->cardList()->card(plan->todayItems().at(0).id);
        QVERIFY(!card);
        plan->setFilterQuery({});
        card = view->activeSection()->cardList()->card(plan->todayItems().at(0).id);
        QVERIFY(card);
        plan->markAchieved(plan->todayItems().at(1).id);
        QCOMPARE(view->activeSection()->cardList()->card(plan->todayItems().at(0).id), card);
        QCOMPARE(view->achievedSection()->cardList()->order(), QList<QUuid>{plan->todayItems().at(1).id});
    }

    void keysReachThePlanAndOneBackspaceRemovesOneItem() {
        auto screen = makeScreen();
        PlanViewModel* plan = screen->plan.get();
        plan->addIssue(m_open.at(0), m_repo);
        plan->addIssue(m_open.at(1), m_repo);
        // The window's menu also has Backspace for "Remove from Focus".
        auto* remove = new QAction(QStringLiteral("Remove from Focus"), screen->window.get());
        remove->setShortcut(QKeySequence(Qt::Key_Backspace));
        int menuRuns = 0;
        QObject::connect(remove, &QAction::triggered, [&] {
            ++menuRuns;
            FocusedValues values;
            values.planViewModel = plan;
            performCommand(MenuCommand::removeFromFocus, values, MenuEnvironment{});
        });
        screen->window->addAction(remove);
        QApplication::setActiveWindow(screen->window.get());
        screen->view->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(screen->window.get()));

        QTest::keyClick(screen->view, Qt::Key_Tab);
        QCOMPARE(plan->selectedSection(), PlanSection::active);
        QVERIFY(screen->view->hasFocus());
        QTest::keyClick(screen->view, Qt::Key_Down);
        QCOMPARE(plan->selectedItemID(), plan->todayItems().at(0).id);
        QTest::keyClick(screen->view, Qt::Key_Backspace);
        QCOMPARE(plan->todayItems().size(), 1);
        QCOMPARE(menuRuns, 0);

        // A click on a card while "Filter issues" has the keys gives them to the plan.
        auto* outside = new QLineEdit(screen->window.get());
        outside->show();
        outside->setFocus();
        QVERIFY(outside->hasFocus());
        plan->selectItem(plan->todayItems().at(0).id, PlanSection::active);
        QVERIFY(screen->view->hasFocus());

        // Inside a text field every key edits the text.
        auto* field = new QLineEdit(screen->view);
        field->setText(QStringLiteral("abc"));
        field->show();
        field->setFocus();
        plan->selectItem(plan->todayItems().at(0).id, PlanSection::active);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(field->text(), QStringLiteral("ab"));
        QCOMPARE(plan->todayItems().size(), 1);
        QCOMPARE(plan->selectedItemID(), plan->todayItems().at(0).id);
        QCOMPARE(menuRuns, 0);
    }

    void anEditorIsReachedAndLeftFromTheKeyboard() {
        auto screen = makeScreen();
        PlanViewModel* plan = screen->plan.get();
        plan->addIssue(m_open.at(0), m_repo);
        plan->addIssue(m_open.at(1), m_repo);
        const QUuid id = plan->todayItems().at(0).id;
        QApplication::setActiveWindow(screen->window.get());
        screen->view->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(screen->window.get()));
        QTest::keyClick(screen->view, Qt::Key_Tab);
        QTest::keyClick(screen->view, Qt::Key_Down);
        QCOMPARE(plan->selectedItemID(), id);

        // Return opens the card and the keys stay with the plan: an arrow, or one Escape, closes it
        // again and the selection stays.
        QTest::keyClick(screen->view, Qt::Key_Return);
        QCOMPARE(plan->expandedItemID(), id);
        QCOMPARE(QApplication::focusWidget(), screen->view);
        QTest::keyClick(screen->view, Qt::Key_Down);
        QVERIFY(!plan->expandedItemID());
        QCOMPARE(plan->selectedItemID(), id);
        QTest::keyClick(screen->view, Qt::Key_Return);
        QCOMPARE(plan->expandedItemID(), id);
        QTest::keyClick(screen->view, Qt::Key_Escape);
        QVERIFY(!plan->expandedItemID());
        QCOMPARE(plan->selectedItemID(), id);

        // A click in the open card's title gives it the keys.
        QTest::keyClick(screen->view, Qt::Key_Return);
        auto* openCard = qobject_cast<PlanItemCard*>(screen->view->activeSection()->cardList()->card(id));
        QVERIFY(openCard);
        QLineEdit* title = openCard->titleField();
        QTRY_VERIFY(title->isVisible());
        QTest::mouseClick(title, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), title);
        QCOMPARE(title->text(), m_open.at(0).title);
        QTest::keyClick(title, Qt::Key_End);
        QTest::keyClicks(title, " now");
        QCOMPARE(plan->todayItem(id)->issueTitle, m_open.at(0).title + " now");

        // Tab walks the editor: the notes, then its buttons; the plan's selection stays.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* button = QApplication::focusWidget();
        QVERIFY(qobject_cast<QAbstractButton*>(button));
        auto* card = qobject_cast<PlanItemCard*>(screen->view->activeSection()->cardList()->card(id));
        QVERIFY(card && card->editor());
        QCOMPARE(button, card->editor()->button(QStringLiteral("Open in GitHub")));
        QCOMPARE(plan->selectedSection(), PlanSection::active);
        QCOMPARE(plan->expandedItemID(), id);
        // Tab goes round the editor, never out of the plan; Shift+Tab goes back.
        QList<QWidget*> walked;
        for (int step = 0; step < 12; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked.append(QApplication::focusWidget());
            QVERIFY(card->isAncestorOf(walked.last()));
        }
        QVERIFY(walked.contains(title));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), walked.at(walked.size() - 2));
        while (QApplication::focusWidget() != button)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Escape there closes the card and the keys are the plan's again.
        QTest::keyClick(button, Qt::Key_Escape);
        QVERIFY(!plan->expandedItemID());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(plan->selectedItemID(), plan->todayItems().at(1).id);

        // The menu key opens the selected card's menu.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(10, 10),
                                  screen->view->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(screen->view, &menuKey);
        QMenu* menu = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                menu = m;
        QVERIFY(menu);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Start Session"));
        menu->close();
    }

    void aBacklogEditorIsReachedAndLeftFromTheKeyboard() {
        auto screen = makeScreen();
        PlanViewModel* plan = screen->plan.get();
        QTRY_VERIFY(plan->backlogIssueIDs().size() >= 2);
        const QList<qint64> rows = plan->backlogIssueIDs();
        QApplication::setActiveWindow(screen->window.get());
        screen->view->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(screen->window.get()));
        plan->selectBacklogIssue(rows.first());

        // Return opens the row and the keys stay with the plan: one Escape closes the row, and the
        // arrows walk the plan again.
        QTest::keyClick(screen->view, Qt::Key_Return);
        QCOMPARE(plan->expandedBacklogIssueID(), rows.first());
        QCOMPARE(QApplication::focusWidget(), screen->view);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!plan->expandedBacklogIssueID());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(plan->selectedBacklogIssueID(), rows.at(1));

        // An arrow with the editor open closes the editor, as anywhere on the plan.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(plan->expandedBacklogIssueID(), rows.at(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QVERIFY(!plan->expandedBacklogIssueID());
        QCOMPARE(plan->selectedBacklogIssueID(), rows.at(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(plan->selectedBacklogIssueID(), rows.first());

        // "Add to plan" from the open row: the row leaves with its editor, the keys stay the plan's.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        BacklogExpandedRow* row = screen->view->backlogSection()->expandedRow();
        QVERIFY(row);
        // Once a click has put the keys into the open row, Tab goes round it, never out of the plan.
        QTRY_VERIFY(row->titleField()->isVisible());
        QTest::mouseClick(row->titleField(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), row->titleField());
        for (int step = 0; step < 12; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(row->isAncestorOf(QApplication::focusWidget()));
        }
        PlanItemActionButton* add = row->editor()->button(QStringLiteral("Add to plan"));
        QVERIFY(add);
        add->setFocus(Qt::TabFocusReason);
        QTest::keyClick(add, Qt::Key_Space);
        QCOMPARE(plan->todayItems().size(), 1);
        QTRY_VERIFY(!plan->backlogIssueIDs().contains(rows.first()));
        QVERIFY(QApplication::focusWidget() == screen->view);
        // The first arrow closes the editor the row had; the selected row has gone, so the next
        // down starts again at the first row, now the added item.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(!plan->expandedBacklogIssueID());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(plan->selectedItemID(), plan->todayItems().first().id);
    }

    void arrowsWalkThePlanFromAnyControlOfIt() {
        auto screen = makeScreen();
        PlanViewModel* plan = screen->plan.get();
        plan->addIssue(m_open.at(0), m_repo);
        plan->addIssue(m_open.at(1), m_repo);
        const QUuid first = plan->todayItems().at(0).id;
        const QUuid second = plan->todayItems().at(1).id;
        QApplication::setActiveWindow(screen->window.get());
        QVERIFY(QTest::qWaitForWindowActive(screen->window.get()));
        QTRY_VERIFY(!plan->backlogIssueIDs().isEmpty());

        // A click on a repository pill filters the backlog; the arrows still walk the plan.
        PillButton* pill = screen->view->backlogSection()->pillsView()->pills().at(1);
        QTest::mouseClick(pill, Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(plan->selectedItemID(), first);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(plan->selectedItemID(), second);

        // The notes of an open card left with Escape: an arrow closes the card, the next one moves.
        plan->toggleExpanded(second);
        auto* card = qobject_cast<PlanItemCard*>(screen->view->activeSection()->cardList()->card(second));
        QVERIFY(card && card->editor());
        card->editor()->notesField()->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(card->editor()->notesField(), Qt::Key_Escape);
        QCOMPARE(plan->expandedItemID(), second);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QVERIFY(!plan->expandedItemID());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(plan->selectedItemID(), first);

        // A card that leaves its list while its title has the keys (closed from its menu, say)
        // leaves them with the plan.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(plan->expandedItemID(), first);
        auto* firstCard = qobject_cast<PlanItemCard*>(screen->view->activeSection()->cardList()->card(first));
        QVERIFY(firstCard);
        QTRY_VERIFY(firstCard->titleField()->isVisible());
        QTest::mouseClick(firstCard->titleField(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), firstCard->titleField());
        plan->markAchieved(first);
        QCOMPARE(QApplication::focusWidget(), screen->view);
    }

    void theArrowsBringTheSelectionIntoView() {
        auto screen = makeScreen();
        PlanViewModel* plan = screen->plan.get();
        for (int i = 0; i < 3; ++i)
            plan->addIssue(m_open.at(i), m_repo);
        screen->window->resize(900, 360);
        QTRY_VERIFY(plan->backlogIssueIDs().size() >= 4);
        QApplication::setActiveWindow(screen->window.get());
        screen->view->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(screen->window.get()));
        QScrollArea* scroll = screen->view->scrollArea();
        const auto shown = [&](QWidget* widget, const QRect& rect) {
            const QRect inViewport(widget->mapTo(scroll->viewport(), rect.topLeft()), rect.size());
            return scroll->viewport()->rect().contains(inViewport);
        };

        // Down through today's focus and the backlog: each selected row comes into view.
        const int steps = int(plan->todayItems().size() + plan->backlogIssueIDs().size());
        for (int step = 0; step < steps; ++step) {
            QTest::keyClick(screen->view, Qt::Key_Down);
            if (const auto issueID = plan->selectedBacklogIssueID()) {
                PlanBacklogSection* backlog = screen->view->backlogSection();
                QTRY_VERIFY2(shown(backlog, backlog->rowGeometry(*issueID).value_or(QRect())),
                             qPrintable(QStringLiteral("backlog row %1").arg(step)));
            } else {
                QWidget* card = screen->view->activeSection()->cardList()->card(*plan->selectedItemID());
                QVERIFY(card);
                QTRY_VERIFY2(shown(card, card->rect()), qPrintable(QStringLiteral("card %1").arg(step)));
            }
        }
        QVERIFY(plan->selectedBacklogIssueID());
        QVERIFY(scroll->verticalScrollBar()->value() > 0);

        // And back up to the first card.
        for (int step = 0; step < steps; ++step)
            QTest::keyClick(screen->view, Qt::Key_Up);
        QCOMPARE(plan->selectedItemID(), plan->todayItems().at(0).id);
        QWidget* first = screen->view->activeSection()->cardList()->card(plan->todayItems().at(0).id);
        QTRY_VERIFY(shown(first, first->rect()));
    }

    void theBacklogJoinsTheSelectionAndAdvanceAddsItsRow() {
        auto screen = makeScreen();
        PlanViewModel* plan = screen->plan.get();
        QTRY_VERIFY(!plan->backlogIssueIDs().isEmpty());
        const QList<qint64> before = plan->backlogIssueIDs();
        // Up from nothing selects the last row of the whole sequence: the last backlog row.
        plan->moveSelection(-1);
        QCOMPARE(plan->selectedSection(), PlanSection::backlog);
        QCOMPARE(plan->selectedBacklogIssueID(), before.last());
        // "Advance Item" on it: the row joins today's focus, highlighted, and leaves the backlog.
        FocusedValues values;
        values.planViewModel = plan;
        performCommand(MenuCommand::advanceItem, values, MenuEnvironment{});
        QCOMPARE(plan->todayItems().size(), 1);
        QCOMPARE(plan->newlyAddedItemID(), plan->todayItems().first().id);
        QVERIFY(!plan->backlogAddSelectedIssueID());
        QTRY_COMPARE(plan->backlogIssueIDs().size(), before.size() - 1);
        QVERIFY(!plan->backlogIssueIDs().contains(before.last()));
        // Return on a backlog row opens its editor there.
        plan->selectBacklogIssue(before.first());
        QVERIFY(plan->handleReturn());
        QCOMPARE(plan->expandedBacklogIssueID(), before.first());
    }

    // A collapsed backlog row's add controls are buttons to screen readers, found by name from the
    // window down; the selected row's add is a keystroke away.
    void backlogAddControlsForScreenReadersAndKeys() {
        auto screen = makeScreen();
        PlanViewModel* plan = screen->plan.get();
        PlanBacklogSection* backlog = screen->view->backlogSection();
        QTRY_VERIFY(backlog->data().filteredEntries.size() >= 3);
        const QList<BacklogEntry> entries = backlog->data().filteredEntries;
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(screen->window.get());

        const BacklogEntry first = entries.at(0);
        QAccessibleInterface* row = accessibleNamed(window, first.issue.title);
        QVERIFY(row);
        QCOMPARE(row->role(), QAccessible::Button);
        QVERIFY(row->text(QAccessible::Description)
                    .contains(QLatin1Char('#') + QString::number(first.issue.number)));
        QCOMPARE(row->childCount(), 2);
        QAccessibleInterface* circle =
            accessibleNamed(window, QStringLiteral("Add ") + first.issue.title + QStringLiteral(" to plan"));
        QVERIFY(circle);
        QCOMPARE(circle->parent(), row);
        QCOMPARE(circle->role(), QAccessible::Button);
        QVERIFY(row->rect().contains(circle->rect()));
        QCOMPARE(row->child(1)->text(QAccessible::Name), QStringLiteral("Add to plan"));
        QVERIFY(row->rect().contains(row->child(1)->rect()));
        // Pressing the circle adds the issue; its row leaves the backlog and its buttons go with it.
        circle->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(plan->todayItems().size(), 1);
        QCOMPARE(plan->todayItems().first().issueNumber, first.issue.number);
        QTRY_VERIFY(!plan->backlogIssueIDs().contains(first.issue.id));
        QVERIFY(!row->isValid());
        QVERIFY(!accessibleNamed(window,
                                 QStringLiteral("Add ") + first.issue.title + QStringLiteral(" to plan")));

        // The row's own press selects it; "Expand" opens it, and an open row shows its editor in
        // place of the add icon.
        const BacklogEntry second = entries.at(1);
        QAccessibleInterface* secondRow = accessibleNamed(window, second.issue.title);
        QVERIFY(secondRow);
        secondRow->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(plan->selectedBacklogIssueID(), second.issue.id);
        QVERIFY(secondRow->state().selected);
        secondRow->actionInterface()->doAction(QStringLiteral("Expand"));
        QTRY_COMPARE(plan->expandedBacklogIssueID(), second.issue.id);
        QCOMPARE(secondRow->childCount(), 1);
        QVERIFY(accessibleNamed(secondRow, QStringLiteral("Issue editor")));
        QTest::keyClick(screen->view, Qt::Key_Escape);
        QTRY_VERIFY(!plan->expandedBacklogIssueID());
        QCOMPARE(secondRow->child(1)->text(QAccessible::Name), QStringLiteral("Add to plan"));
        // "Add to plan" adds it too.
        secondRow->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(plan->todayItems().size(), 2);
        QTRY_VERIFY(!plan->backlogIssueIDs().contains(second.issue.id));

        // From the keyboard: the menu's "Advance Item" keys on the row the arrows reached.
        QKeySequence advanceKeys;
        for (const MenuItemSpec& item : boardMenuItems())
            if (item.command == MenuCommand::advanceItem)
                advanceKeys = item.shortcut;
        auto* advance = new QAction(QStringLiteral("Advance Item"), screen->window.get());
        advance->setShortcut(advanceKeys);
        QObject::connect(advance, &QAction::triggered, [plan] {
            FocusedValues values;
            values.planViewModel = plan;
            performCommand(MenuCommand::advanceItem, values, MenuEnvironment{});
        });
        screen->window->addAction(advance);
        QApplication::setActiveWindow(screen->window.get());
        screen->view->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(screen->window.get()));
        plan->setSelection({});
        // Tab three times reaches the backlog section; the down arrow walks past today's two items.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(screen->view, Qt::Key_Tab);
        QCOMPARE(plan->selectedSection(), PlanSection::backlog);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(screen->view, Qt::Key_Down);
        const qint64 reached = plan->backlogIssueIDs().first();
        QCOMPARE(plan->selectedBacklogIssueID(), reached);
        QVERIFY(backlogRowAccessible(backlog->listView(), reached)->state().focused);
        QTest::keySequence(screen->window.get(), advanceKeys);
        QCOMPARE(plan->todayItems().size(), 3);
        int reachedNumber = 0;
        for (const BacklogEntry& entry : entries)
            if (entry.issue.id == reached)
                reachedNumber = entry.issue.number;
        const QList<PlanItem> today = plan->todayItems();
        const auto added = std::find_if(today.cbegin(), today.cend(), [plan](const PlanItem& item) {
            return item.id == plan->newlyAddedItemID();
        });
        QVERIFY(added != today.cend());
        QCOMPARE(added->issueNumber, reachedNumber);
        QTRY_VERIFY(!plan->backlogIssueIDs().contains(reached));
    }

    void dropsFromDragData() {
        auto screen = makeScreen();
        PlanViewModel* plan = screen->plan.get();
        PlanActiveSection* active = screen->view->activeSection();
        // A backlog row joins today's plan, highlighted; again: accepted, nothing added.
        QVERIFY(drop(active, PlanDragItem::forBacklogIssue(m_repo, m_open.at(0).number)));
        QCOMPARE(plan->todayItems().size(), 1);
        QCOMPARE(plan->newlyAddedItemID(), plan->todayItems().first().id);
        QVERIFY(drop(active, PlanDragItem::forBacklogIssue(m_repo, m_open.at(0).number)));
        QCOMPARE(plan->todayItems().size(), 1);
        // An issue no longer among the open ones: nothing.
        QVERIFY(drop(active, PlanDragItem::forBacklogIssue(m_repo, 999999)));
        QCOMPARE(plan->todayItems().size(), 1);
        // A card dropped on today's focus changes nothing.
        const PlanItem item = plan->todayItems().first();
        QVERIFY(drop(active, PlanDragItem::forPlanItem(item)));
        QCOMPARE(plan->todayItems().first(), item);

        // A card dropped on "Achieved today" closes its issue.
        const QByteArray path =
            "/repos/" + m_repo.toUtf8() + "/issues/" + QByteArray::number(item.issueNumber);
        m_fixture->server().clearRequests();
        QVERIFY(drop(screen->view->achievedSection(), PlanDragItem::forPlanItem(item)));
        QTRY_COMPARE(plan->todayItem(item.id)->status, PlanItemStatus::achieved);
        QCOMPARE(m_fixture->server().requestsTo("PATCH", path).size(), 1);
        // Dropped there again (it is achieved now): nothing is reopened.
        QVERIFY(drop(screen->view->achievedSection(), PlanDragItem::forPlanItem(*plan->todayItem(item.id))));
        QTest::qWait(200);
        QCOMPARE(m_fixture->server().requestsTo("PATCH", path).size(), 1);
        QCOMPARE(plan->todayItem(item.id)->status, PlanItemStatus::achieved);
        // A backlog row dropped on "Achieved today": accepted, nothing happens.
        QVERIFY(drop(screen->view->achievedSection(),
                     PlanDragItem::forBacklogIssue(m_repo, m_open.at(1).number)));
        QCOMPARE(plan->todayItems().size(), 1);
        // Reopen it so the next tests find the issue open.
        QVERIFY(
            awaitTask(plan->reopenIssue(*plan->todayItem(item.id), m_fixture->coordinator().gitHubService()))
                .ok());
    }

    void aFailedCloseShowsActionFailedEvenWhenHidden() {
        auto screen = makeScreen();
        PlanViewModel* plan = screen->plan.get();
        plan->addIssue(m_open.at(1), m_repo);
        const PlanItem item = plan->todayItems().first();
        const QByteArray path =
            "/repos/" + m_repo.toUtf8() + "/issues/" + QByteArray::number(item.issueNumber);
        m_fixture->server().overrideReply("PATCH", path,
                                          CannedReply::json(500, QJsonObject{{"message", "down"}}), 2);
        plan->setCircleActionRequestedForID(item.id);
        QVERIFY(!plan->circleActionRequestedForID());
        QTRY_VERIFY(visibleAlertTitled(QStringLiteral("Action Failed")));
        QVERIFY(visibleAlertTitled(QStringLiteral("Action Failed"))
                    ->informativeText()
                    .contains(QStringLiteral("500")));
        visibleAlertTitled(QStringLiteral("Action Failed"))->reject();
        QTRY_VERIFY(!plan->circleErrorMessage());
        // While the screen is hidden: the alert comes when it shows again.
        screen->window->hide();
        QVERIFY(awaitTask(plan->closeIssue(item, m_fixture->coordinator().gitHubService())).ok());
        QVERIFY(plan->circleErrorMessage());
        QVERIFY(!visibleAlertTitled(QStringLiteral("Action Failed")));
        screen->window->show();
        QTRY_VERIFY(visibleAlertTitled(QStringLiteral("Action Failed")));
        QCOMPARE(plan->todayItem(item.id)->status, PlanItemStatus::focused);
    }

    void startWorkAsksThenStartsAndSwitches() {
        auto screen = makeScreen();
        PlanViewModel* plan = screen->plan.get();
        Preferences* prefs = m_fixture->coordinator().preferences();
        prefs->setValue(QLatin1String(kStartWorkSkipDialogKey), false);
        prefs->setValue(QLatin1String(kStartWorkDefaultChoiceKey), QStringLiteral("session"));
        plan->addIssue(m_open.at(2), m_repo);
        const PlanItem item = plan->todayItems().first();
        // The card's own Start button.
        PlanItemCardBase* card = screen->view->activeSection()->cardList()->card(item.id);
        QVERIFY(card);
        QPushButton* start = nullptr;
        for (QPushButton* button : card->findChildren<QPushButton*>())
            if (button->accessibleName() == QLatin1String("Start"))
                start = button;
        QVERIFY(start);
        QTRY_VERIFY(start->isVisible());
        QTest::mouseClick(start, Qt::LeftButton);
        QTRY_VERIFY(openSheet());
        StartWorkSheet* sheet = openSheet();
        QVERIFY(sheet->option(StartWorkChoice::working)->isChecked());
        sheet->option(StartWorkChoice::session)->setChecked(true);
        QTest::mouseClick(sheet->defaultButton(), Qt::LeftButton);
        QTRY_COMPARE(plan->todayItem(item.id)->status, PlanItemStatus::inProgress);
        const QString launchKey = *m_board->primarySelectedSessionKey();
        QVERIFY(!parseSessionKey(launchKey));
        QCOMPARE(plan->todayItem(item.id)->linkedSessionIDs, QSet<QString>{launchKey});
        QCOMPARE(screen->modes, QList<BoardMode>{BoardMode::sessions});
    }

    void startWorkWithTheRememberedChoice() {
        auto screen = makeScreen();
        PlanViewModel* plan = screen->plan.get();
        Preferences* prefs = m_fixture->coordinator().preferences();
        prefs->setValue(QLatin1String(kStartWorkSkipDialogKey), true);
        prefs->setValue(QLatin1String(kStartWorkDefaultChoiceKey), QStringLiteral("session"));
        plan->addIssue(m_open.at(0), m_repo);
        const PlanItem item = plan->todayItems().first();
        screen->view->activeSection()->startWork(item);
        QVERIFY(!openSheet());
        QCOMPARE(plan->todayItem(item.id)->status, PlanItemStatus::inProgress);
        QCOMPARE(screen->modes, QList<BoardMode>{BoardMode::sessions});
        prefs->setValue(QLatin1String(kStartWorkSkipDialogKey), false);
    }

    void startWorkThatCannotStart() {
        auto screen = makeScreen();
        PlanViewModel* plan = screen->plan.get();
        // Not among the cached open issues.
        PlanItem missing;
        missing.id = QUuid::createUuid();
        missing.issueNumber = 424242;
        missing.repoFullName = m_repo;
        missing.addedAt = QDateTime::currentDateTime();
        plan->setTodayItems({missing});
        screen->view->activeSection()->startWork(missing);
        QTRY_VERIFY(visibleAlertTitled(QStringLiteral("Could Not Start")));
        QCOMPARE(visibleAlertTitled(QStringLiteral("Could Not Start"))->informativeText(),
                 QStringLiteral("Could not find issue #424242 in %1. Try syncing issues first.").arg(m_repo));
        closeAlerts();
        // A repository no monitored project is linked to: the message after the choice.
        const PlanItem elsewhere = [&] {
            PlanItem i = missing;
            i.repoFullName = QStringLiteral("nobody/nowhere");
            return i;
        }();
        screen->view->activeSection()->startWorkDirectly(m_open.at(0), elsewhere, StartWorkChoice::session);
        QTRY_VERIFY(visibleAlertTitled(QStringLiteral("Could Not Start")));
        QCOMPARE(visibleAlertTitled(QStringLiteral("Could Not Start"))->informativeText(),
                 QStringLiteral("Could not find a project linked to nobody/nowhere."));
        QVERIFY(screen->modes.isEmpty());
    }

    // A linked repository no session has run in yet starts in its local folder; one linked without
    // a folder (or with a folder that has gone) still cannot start.
    void startWorkInALinkedCheckoutWithoutSessions() {
        auto screen = makeScreen();
        PlanViewModel* plan = screen->plan.get();
        QTemporaryDir checkout;
        MonitoredRepo docs;
        docs.owner = QStringLiteral("octo");
        docs.name = QStringLiteral("fresh-checkout");
        docs.localPath = checkout.path();
        MonitoredRepo bare;
        bare.owner = QStringLiteral("octo");
        bare.name = QStringLiteral("no-folder");
        bare.localPath = checkout.path() + QStringLiteral("/gone");
        QVERIFY(!m_fixture->store().insert(docs));
        QVERIFY(!m_fixture->store().insert(bare));
        auto forget = qScopeGuard([&] {
            m_fixture->store().remove(docs.id);
            m_fixture->store().remove(bare.id);
        });
        PlanItem item;
        item.id = QUuid::createUuid();
        item.issueNumber = m_open.at(0).number;
        item.repoFullName = QStringLiteral("octo/fresh-checkout");
        item.addedAt = QDateTime::currentDateTime();
        PlanItem noFolder = item;
        noFolder.id = QUuid::createUuid();
        noFolder.repoFullName = QStringLiteral("octo/no-folder");
        plan->setTodayItems({item, noFolder});

        screen->view->activeSection()->startWorkDirectly(m_open.at(0), noFolder, StartWorkChoice::session);
        QTRY_VERIFY(visibleAlertTitled(QStringLiteral("Could Not Start")));
        QCOMPARE(visibleAlertTitled(QStringLiteral("Could Not Start"))->informativeText(),
                 QStringLiteral("Could not find a project linked to octo/no-folder."));
        closeAlerts();

        screen->view->activeSection()->startWorkDirectly(m_open.at(0), item, StartWorkChoice::session);
        QTRY_COMPARE(plan->todayItem(item.id)->status, PlanItemStatus::inProgress);
        QVERIFY(m_board->pendingSession());
        QCOMPARE(m_board->pendingSession()->projectPath, checkout.path());
        QCOMPARE(screen->modes, QList<BoardMode>{BoardMode::sessions});
        QVERIFY(!visibleAlertTitled(QStringLiteral("Could Not Start")));
    }

    // Work on the item's own branch is recorded with the coordinator as soon as the branch is
    // checked out, as the issues pane does: the project's link names the new branch at once, not
    // at the next link pass. A start that fails (a linked folder that is no git working copy)
    // says why, records nothing and leaves the item focused.
    void startWorkOnItsOwnBranchRecordsTheBranch() {
        auto screen = makeScreen();
        PlanViewModel* plan = screen->plan.get();
        MenuBarViewModel& vm = m_fixture->coordinator();
        const GitHubIssue issue = m_open.at(1);
        plan->addIssue(issue, m_repo);
        const PlanItem item = plan->todayItems().first();
        const QString branch = LinkResolver::branchNameForIssue(issue);
        QCOMPARE(vm.linker()->projectLinks().value(m_projectPath).branch, QStringLiteral("main"));
        auto backToMain = qScopeGuard([&] {
            runProgram(QStringLiteral("git"), {"checkout", "-q", "main"}, m_projectPath);
            vm.updateBranch(QStringLiteral("main"), m_projectPath, m_projectPath);
        });

        screen->view->activeSection()->startWorkDirectly(issue, item, StartWorkChoice::working);
        QTRY_COMPARE_WITH_TIMEOUT(plan->todayItem(item.id)->status, PlanItemStatus::inProgress, 30000);
        QString current;
        QCOMPARE(runProgram(QStringLiteral("git"), {"branch", "--show-current"}, m_projectPath, &current), 0);
        QCOMPARE(current.trimmed(), branch);
        QCOMPARE(vm.linker()->projectLinks().value(m_projectPath).branch, branch);
        QCOMPARE(screen->modes, QList<BoardMode>{BoardMode::sessions});
        QVERIFY(!visibleAlertTitled(QStringLiteral("Could Not Start")));

        QTemporaryDir notGit;
        MonitoredRepo linked;
        linked.owner = QStringLiteral("octo");
        linked.name = QStringLiteral("not-a-working-copy");
        linked.localPath = notGit.path();
        QVERIFY(!m_fixture->store().insert(linked));
        auto forget = qScopeGuard([&] { m_fixture->store().remove(linked.id); });
        PlanItem elsewhere;
        elsewhere.id = QUuid::createUuid();
        elsewhere.issueNumber = issue.number;
        elsewhere.repoFullName = QStringLiteral("octo/not-a-working-copy");
        elsewhere.addedAt = QDateTime::currentDateTime();
        plan->setTodayItems({elsewhere});
        screen->modes.clear();
        screen->view->activeSection()->startWorkDirectly(issue, elsewhere, StartWorkChoice::working);
        QTRY_VERIFY_WITH_TIMEOUT(visibleAlertTitled(QStringLiteral("Could Not Start")), 30000);
        QVERIFY(!visibleAlertTitled(QStringLiteral("Could Not Start"))->informativeText().isEmpty());
        QVERIFY(!vm.linker()->projectLinks().contains(notGit.path()));
        QCOMPARE(plan->todayItem(elsewhere.id)->status, PlanItemStatus::focused);
        QVERIFY(screen->modes.isEmpty());
    }

    // The plan changes under a card's own drag (as a close on GitHub, a refresh or a new day would)
    // and takes the card: the drag ends cleanly and nothing crashes. Drags run their own event loop
    // only on a real display, so this runs again in a child process on an X server of its own.
    void aCardRemovedDuringItsOwnDrag() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            const XvfbRerun run =
                rerunUnderXvfb(*this, QStringLiteral("aCardRemovedDuringItsOwnDrag"), 120000);
            if (!run.available)
                QSKIP("xvfb-run is not installed");
            QVERIFY2(run.passed, run.output.constData());
            return;
        }
        auto screen = makeScreen();
        QVERIFY(QTest::qWaitForWindowExposed(screen->window.get()));
        PlanViewModel* plan = screen->plan.get();
        plan->addIssue(m_open.at(0), m_repo);
        const QUuid id = plan->todayItems().first().id;
        QTRY_VERIFY(screen->view->activeSection()->cardList()->card(id));
        QPointer<QWidget> card = screen->view->activeSection()->cardList()->card(id);
        QTRY_VERIFY(card->isVisible());
        bool dragRan = false;
        bool dragWentWithCard = true;
        // While the drag runs: the item leaves the plan, then the drag is given up (Escape). A drag
        // owned by the card would be deleted with it under QDrag::exec (the classic crash).
        QTimer::singleShot(300, plan, [&] {
            dragRan = true;
            dragWentWithCard = card && !card->findChildren<QDrag*>().isEmpty();
            plan->removeItem(id);
        });
        QTimer::singleShot(900, screen->window.get(), [&] {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(screen->window->windowHandle(), &escape);
        });
        const QPoint from(card->width() / 2, card->height() / 2);
        QTest::mousePress(card, Qt::LeftButton, {}, from);
        QTest::mouseMove(card, from + QPoint(40, 0));
        QVERIFY(dragRan);
        QVERIFY(!dragWentWithCard);
        QTRY_VERIFY(!card);
        QVERIFY(!plan->todayItem(id));
        QCOMPARE(screen->view->activeSection()->cardList()->card(id), nullptr);
    }

    void switchToSessionPrefersTheProviderThenTheLatest() {
        Project project;
        project.path = QStringLiteral("/p");
        AgentSession older, newer, codex;
        older.id = QStringLiteral("old");
        older.provider = Provider::claude;
        older.lastActive = QDateTime::fromSecsSinceEpoch(100);
        newer = older;
        newer.id = QStringLiteral("new");
        newer.lastActive = QDateTime::fromSecsSinceEpoch(200);
        codex = older;
        codex.id = QStringLiteral("cx");
        codex.provider = Provider::codex;
        project.sessions = {older, codex, newer};
        PlanItem item;
        item.linkedSessionIDs = {QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("cx")};
        QCOMPARE(PlanStartWork::chooseSession({project}, item, Provider::codex)->id, QStringLiteral("cx"));
        item.linkedSessionIDs.remove(QStringLiteral("cx"));
        QCOMPARE(PlanStartWork::chooseSession({project}, item, Provider::codex)->id, QStringLiteral("new"));
        item.linkedSessionIDs = {QStringLiteral("gone")};
        QVERIFY(!PlanStartWork::chooseSession({project}, item, Provider::claude));
    }
};

QUORVEL_TEST_MAIN(PlanScreenTest)

} // namespace plan_screen_test

#include "test_plan_screen.moc"
