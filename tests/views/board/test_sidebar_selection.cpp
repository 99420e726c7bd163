// Choosing rows in the sidebar of a real board window: the selection is the board's, every change
// becomes the board's active session, a pinned session's two rows are one choice, and in the plan
// a click brings the session forward.
#include "SidebarFixture.h"
#include "support/TestMain.h"

#include "views/board/sidebar/SidebarNavigationZone.h"

namespace sidebar_selection_test {

using namespace quorvel;
using namespace quorvel::test;

class SidebarSelectionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SidebarFixture> f;

private slots:
    void init() {
        f = std::make_unique<SidebarFixture>(QList<SidebarSessionSpec>{
            {QStringLiteral("a1"), QStringLiteral("alpha"), QStringLiteral("fix the parser"), 2},
            {QStringLiteral("a2"), QStringLiteral("alpha"), QStringLiteral("write the docs"), 5},
            {QStringLiteral("a3"), QStringLiteral("alpha"), QStringLiteral("tidy the tests"), 9},
            {QStringLiteral("b1"), QStringLiteral("beta"), QStringLiteral("release notes"), 3},
        });
    }

    void cleanup() { f.reset(); }

    void choosingARowMakesItTheBoardsSession() {
        QCOMPARE(f->shownLines(), (QStringList{"# ALPHA", "fix the parser", "write the docs",
                                               "tidy the tests", "# BETA", "release notes"}));
        const QModelIndex row = f->rowTitled(QStringLiteral("write the docs"));
        f->click(row);
        QuorvelBoardViewModel* board = f->board();
        QCOMPARE(board->selectedSessionIDs(), QSet<QString>{f->key("a2")});
        QCOMPARE(board->primarySelectedSessionKey(), f->key("a2"));
        QCOMPARE(board->activeTerminalKey(), f->key("a2"));
        QCOMPARE(board->selectedProjectPath(), f->projectPath("alpha"));
        QVERIFY(f->isShownSelected(row));

        // Another row replaces the choice and the active session.
        f->click(f->rowTitled(QStringLiteral("release notes")));
        QCOMPARE(board->selectedSessionIDs(), QSet<QString>{f->key("b1")});
        QCOMPARE(board->activeTerminalKey(), f->key("b1"));
        QVERIFY(!f->isShownSelected(row));
    }

    void ctrlAndShiftClicksChooseSeveral() {
        QuorvelBoardViewModel* board = f->board();
        f->click(f->rowTitled(QStringLiteral("fix the parser")));
        f->click(f->rowTitled(QStringLiteral("release notes")), Qt::ControlModifier);
        QCOMPARE(board->selectedSessionIDs(), (QSet<QString>{f->key("a1"), f->key("b1")}));
        // The row just added is the one the board shows.
        QCOMPARE(board->primarySelectedSessionKey(), f->key("b1"));
        QCOMPARE(board->activeTerminalKey(), f->key("b1"));

        // Ctrl-click on a chosen row takes it out; the other stays the board's session.
        f->click(f->rowTitled(QStringLiteral("fix the parser")), Qt::ControlModifier);
        QCOMPARE(board->selectedSessionIDs(), QSet<QString>{f->key("b1")});

        // Shift-click chooses the rows between.
        f->click(f->rowTitled(QStringLiteral("fix the parser")));
        f->click(f->rowTitled(QStringLiteral("tidy the tests")), Qt::ShiftModifier);
        QCOMPARE(board->selectedSessionIDs(), (QSet<QString>{f->key("a1"), f->key("a2"), f->key("a3")}));
    }

    void aPinnedSessionsTwoRowsAreOneChoice() {
        f->monitor()->pinSession(f->key("a2"));
        QTRY_COMPARE(f->shownLines().mid(0, 2), (QStringList{"# Pinned", "write the docs"}));
        f->sidebar->flushUpdates();
        // The monitor lists a pinned session in the pinned section only; a list that also shows it
        // in its project (as a project's workspace can) must treat the two rows as one.
        QList<SidebarSection> sections = f->model()->sections();
        SidebarRow twin = sections.at(0).rows.at(0);
        twin.kind = SidebarRowKind::live;
        sections[1].rows.insert(1, twin);
        f->model()->setSections(sections);
        QCOMPARE(f->rowsTitled(QStringLiteral("write the docs")).size(), 2);
        const QModelIndex pinned = f->rowTitled(QStringLiteral("write the docs"), 0);
        const QModelIndex inProject = f->rowTitled(QStringLiteral("write the docs"), 1);

        f->click(inProject);
        QCOMPARE(f->board()->selectedSessionIDs(), QSet<QString>{f->key("a2")});
        QVERIFY(f->isShownSelected(pinned));
        QVERIFY(f->isShownSelected(inProject));

        // Adding another row keeps one key for the pinned session.
        f->click(f->rowTitled(QStringLiteral("release notes")), Qt::ControlModifier);
        QCOMPARE(f->board()->selectedSessionIDs(), (QSet<QString>{f->key("a2"), f->key("b1")}));

        // Unchoosing either of its rows unchooses both.
        f->click(pinned, Qt::ControlModifier);
        QCOMPARE(f->board()->selectedSessionIDs(), QSet<QString>{f->key("b1")});
        QVERIFY(!f->isShownSelected(pinned));
        QVERIFY(!f->isShownSelected(inProject));
    }

    void aRefreshKeepsTheChoiceAndTouchesOnlyWhatChanged() {
        f->click(f->rowTitled(QStringLiteral("write the docs")));
        QSignalSpy inserted(f->model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(f->model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(f->model(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(f->model(), &QAbstractItemModel::dataChanged);

        // A new prompt in one session: only that row changes, and it moves to the top.
        AgentHomeBuilder agent(f->home.path());
        agent.addPrompt(QStringLiteral("a3"), f->projectPath("alpha"), QStringLiteral("tidy the tests"),
                        QDateTime::currentDateTimeUtc());
        QSignalSpy applied(f->monitor(), &SessionMonitor::refreshApplied);
        f->monitor()->refreshSessions();
        QTRY_COMPARE(f->shownLines().at(1), QStringLiteral("tidy the tests"));
        f->sidebar->flushUpdates();
        QCOMPARE(reset.count(), 0);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().value<QModelIndex>().data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("tidy the tests"));
        QCOMPARE(f->board()->selectedSessionIDs(), QSet<QString>{f->key("a2")});
        QVERIFY(f->isShownSelected(f->rowTitled(QStringLiteral("write the docs"))));

        // A refresh with nothing new touches no row at all.
        changed.clear();
        applied.clear();
        f->monitor()->refreshSessions();
        QVERIFY(applied.wait(10000));
        f->sidebar->flushUpdates();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(inserted.count(), 0);
    }

    void aClickInThePlanBringsTheSessionForward() {
        f->click(f->rowTitled(QStringLiteral("fix the parser")));
        f->click(f->rowTitled(QStringLiteral("release notes")), Qt::ControlModifier);
        f->window->setBoardMode(BoardMode::plan);

        // A row of the selection: the sessions come back, the selection stays whole.
        f->click(f->rowTitled(QStringLiteral("fix the parser")));
        QCOMPARE(f->window->boardMode(), BoardMode::sessions);
        QCOMPARE(f->board()->selectedSessionIDs(), (QSet<QString>{f->key("a1"), f->key("b1")}));

        // Any other row becomes the only choice.
        f->window->setBoardMode(BoardMode::plan);
        f->click(f->rowTitled(QStringLiteral("tidy the tests")));
        QCOMPARE(f->window->boardMode(), BoardMode::sessions);
        QCOMPARE(f->board()->selectedSessionIDs(), QSet<QString>{f->key("a3")});
        QCOMPARE(f->board()->activeTerminalKey(), f->key("a3"));
    }

    void theNavigationRowsSwitchTheBoard() {
        QCOMPARE(f->sidebar->navigationZone()->sessionsRow()->badgeCount(), 4);
        f->sidebar->setPlanBadgeCount(3);
        QAbstractButton* planRow = nullptr;
        for (QAbstractButton* button : f->sidebar->findChildren<QAbstractButton*>())
            if (button->accessibleName() == QLatin1String("Plan"))
                planRow = button;
        QVERIFY(planRow);
        QTest::mouseClick(planRow, Qt::LeftButton, Qt::NoModifier, QPoint(planRow->width() - 4, 4));
        QCOMPARE(f->window->boardMode(), BoardMode::plan);
        QCOMPARE(f->storedPreference(QStringLiteral("boardMode")).toString(), QStringLiteral("plan"));
        QVERIFY(f->sidebar->navigationZone()->planRow()->isActive());
        // The menu command switches back and the rows follow.
        for (QAction* action : f->window->findChildren<QAction*>())
            if (action->text() == QLatin1String("Sessions") &&
                action->shortcut() == QKeySequence("Ctrl+Shift+2"))
                action->trigger();
        QCOMPARE(f->window->boardMode(), BoardMode::sessions);
        QVERIFY(f->sidebar->navigationZone()->sessionsRow()->isActive());
        QVERIFY(!f->sidebar->navigationZone()->planRow()->isActive());
    }
};

QUORVEL_TEST_MAIN(SidebarSelectionTest)

} // namespace sidebar_selection_test

#include "test_sidebar_selection.moc"
