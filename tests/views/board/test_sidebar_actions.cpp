// What the sidebar's menus, sheets and footer do, on a real sidebar over a fake HOME, checked in
// what the user sees and in what reached the preferences file and the board.
#include "SidebarFixture.h"
#include "support/TestMain.h"

#include "calendar/RemindersService.h"
#include "sessions/NotificationCenter.h"
#include "support/FakeCalendarBackend.h"
#include "views/board/sidebar/ProviderPicker.h"
#include "views/board/sidebar/RenameSessionSheet.h"
#include "views/board/sidebar/SidebarNewWorkControls.h"
#include "views/board/sidebar/SidebarRowDelegate.h"
#include "views/common/FilterBar.h"
#include "views/common/ProjectIconPicker.h"
#include "views/common/WorkspaceTabsView.h"

#include <QFileDialog>
#include <QHelpEvent>
#include <QJsonArray>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>

namespace sidebar_actions_test {

using namespace quorvel;
using namespace quorvel::test;

QStringList sortedStrings(const QJsonValue& value) {
    QStringList list;
    for (const QJsonValue& v : value.toArray())
        list << v.toString();
    list.sort();
    return list;
}

template <typename T>
T* findVisible() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
            return found;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
            return found;
    return nullptr;
}

// The height of the ink in `area` of `image`: rows holding a pixel that differs clearly from the
// area's top-left pixel (the row's background).
int inkHeight(const QImage& image, const QRect& area) {
    const QColor background = image.pixelColor(area.topLeft());
    int top = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                90) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    return top < 0 ? 0 : bottom - top + 1;
}

class SidebarActionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SidebarFixture> f;

    void chooseFromMenu(const QModelIndex& row, const QString& item) {
        QMenu* menu = f->openMenu(row);
        QVERIFY(menu);
        QAction* action = SidebarFixture::action(menu, item);
        QVERIFY2(action, qPrintable(SidebarFixture::actionTexts(menu).join(QLatin1String(" | "))));
        action->trigger();
        menu->close();
    }

private slots:
    void init() {
        f = std::make_unique<SidebarFixture>(QList<SidebarSessionSpec>{
            {QStringLiteral("a1"), QStringLiteral("alpha"), QStringLiteral("fix the parser"), 2},
            {QStringLiteral("a2"), QStringLiteral("alpha"), QStringLiteral("write the docs"), 5},
            {QStringLiteral("b1"), QStringLiteral("beta"), QStringLiteral("release notes"), 3},
        });
    }

    void cleanup() { f.reset(); }

    void dismissingASelectionStoresItsKeysAndRestoringBringsThemBack() {
        f->click(f->rowTitled(QStringLiteral("fix the parser")));
        f->click(f->rowTitled(QStringLiteral("release notes")), Qt::ControlModifier);
        chooseFromMenu(f->rowTitled(QStringLiteral("release notes")), QStringLiteral("Dismiss 2 Sessions"));
        QCOMPARE(sortedStrings(f->storedPreference(QStringLiteral("dismissedSessionIds"))),
                 (QStringList{f->key("a1"), f->key("b1")}));
        QVERIFY(f->board()->selectedSessionIDs().isEmpty());
        QVERIFY(!f->board()->activeTerminalKey());
        QTRY_COMPARE(f->shownLines(), (QStringList{"# ALPHA", "write the docs"}));

        // The dismissed view: its rows can be chosen together (no terminal) and restored at once.
        SidebarFixture::action(f->sidebar->filterMenu(), QStringLiteral("Dismissed"))->trigger();
        f->sidebar->flushUpdates();
        QCOMPARE(f->shownLines(), (QStringList{"# ALPHA", "fix the parser", "# BETA", "release notes"}));
        f->click(f->rowTitled(QStringLiteral("fix the parser")));
        f->click(f->rowTitled(QStringLiteral("release notes")), Qt::ControlModifier);
        QCOMPARE(f->board()->selectedSessionIDs(), (QSet<QString>{f->key("a1"), f->key("b1")}));
        QVERIFY(!f->board()->activeTerminalKey());
        QVERIFY(f->isShownSelected(f->rowTitled(QStringLiteral("fix the parser"))));
        chooseFromMenu(f->rowTitled(QStringLiteral("fix the parser")), QStringLiteral("Restore 2 Sessions"));
        QVERIFY(sortedStrings(f->storedPreference(QStringLiteral("dismissedSessionIds"))).isEmpty());
        QVERIFY(f->board()->selectedSessionIDs().isEmpty());
        // With the last one restored the live view comes back by itself.
        QTRY_VERIFY(!f->sidebar->filterValues().showDismissed);
        QTRY_COMPARE(f->shownLines(),
                     (QStringList{"# ALPHA", "fix the parser", "write the docs", "# BETA", "release notes"}));
    }

    void theFilterBarNarrowsTheListAndClearsIt() {
        FilterBar* bar = f->sidebar->filterBar();
        // The chips as shown, left to right: the named widgets that are neither buttons nor the field.
        const auto chipNames = [bar] {
            QMap<int, QString> byPlace;
            for (QWidget* chip : bar->findChildren<QWidget*>())
                if (chip->isVisibleTo(bar) && !chip->accessibleName().isEmpty() &&
                    !qobject_cast<QAbstractButton*>(chip) && !qobject_cast<QLineEdit*>(chip))
                    byPlace.insert(chip->mapTo(bar, QPoint()).x(), chip->accessibleName());
            return byPlace.values();
        };
        const auto button = [bar](const QString& name) {
            for (auto* b : bar->findChildren<QToolButton*>())
                if (b->accessibleName() == name && b->isVisibleTo(bar))
                    return b;
            return static_cast<QToolButton*>(nullptr);
        };
        // A new window: the monitor's recency is the only filter.
        QTRY_COMPARE(chipNames(), QStringList{"TIME Last 24 hours"});
        QVERIFY(button(QStringLiteral("Clear All Filters")));

        // The query narrows the rows without making a chip.
        QTest::keyClicks(bar->queryField(), QStringLiteral("DOCS"));
        f->sidebar->flushUpdates();
        // A project keeps its header when the filters hide all its rows.
        QCOMPARE(f->shownLines(), (QStringList{"# ALPHA", "write the docs", "# BETA"}));
        QTRY_COMPARE(chipNames(), QStringList{"TIME Last 24 hours"});

        // Removing the chip sets the shared recency to all time; the others stay.
        button(QStringLiteral("Remove TIME Last 24 hours"))->click();
        QCOMPARE(f->monitor()->recencyFilter(), SessionRecency::all);
        QTRY_VERIFY(chipNames().isEmpty());
        QCOMPARE(bar->filterQuery(), QStringLiteral("DOCS"));

        // From the menu the states and the dismissed view exclude each other.
        SidebarFixture::action(f->sidebar->filterMenu(), QStringLiteral("Stale"))->trigger();
        SidebarFixture::action(f->sidebar->filterMenu(), QStringLiteral("Running"))->trigger();
        QTRY_COMPARE(chipNames(), (QStringList{"STATUS Running", "STATUS Stale"}));
        SidebarFixture::action(f->sidebar->filterMenu(), QStringLiteral("Dismissed"))->trigger();
        QTRY_COMPARE(chipNames(), QStringList{"VIEW Dismissed"});

        // Clear All empties the field too and brings the live rows back.
        button(QStringLiteral("Clear All Filters"))->click();
        QTRY_VERIFY(chipNames().isEmpty());
        QVERIFY(bar->queryField()->text().isEmpty());
        QVERIFY(!button(QStringLiteral("Clear All Filters")));
        QVERIFY(!f->sidebar->filterValues().showDismissed);
        QCOMPARE(f->monitor()->recencyFilter(), SessionRecency::all);
        QTRY_COMPARE(f->shownLines(),
                     (QStringList{"# ALPHA", "fix the parser", "write the docs", "# BETA", "release notes"}));
        QVERIFY(SidebarFixture::action(f->sidebar->filterMenu(), QStringLiteral("Clear All Filters")) ==
                nullptr);
    }

    void aDismissedRowsOwnButtonRestoresOnlyIt() {
        f->monitor()->dismissSessions({f->key("a1"), f->key("a2")});
        QTRY_COMPARE(f->monitor()->dismissedSessions().size(), 2);
        f->sidebar->setFilterValues([&] {
            SidebarFilterValues v = f->sidebar->filterValues();
            v.showDismissed = true;
            return v;
        }());
        f->sidebar->flushUpdates();
        const QModelIndex row = f->rowTitled(QStringLiteral("write the docs"));
        QVERIFY(row.isValid());
        const QRect rowRect(0, f->list()->visualRect(row).top(), f->list()->viewport()->width(),
                            f->list()->visualRect(row).height());
        const QPoint button = SidebarRowDelegate::restoreButtonRect(rowRect).center();
        QHelpEvent help(QEvent::ToolTip, button, f->list()->viewport()->mapToGlobal(button));
        QApplication::sendEvent(f->list()->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Restore this session"));
        QToolTip::hideText();
        QTest::mouseClick(f->list()->viewport(), Qt::LeftButton, Qt::NoModifier, button);
        QCOMPARE(sortedStrings(f->storedPreference(QStringLiteral("dismissedSessionIds"))),
                 QStringList{f->key("a1")});
        QTRY_COMPARE(f->shownLines(), (QStringList{"# ALPHA", "fix the parser"}));
        QVERIFY(f->board()->selectedSessionIDs().isEmpty()); // the button chose nothing
    }

    // A click on a project's header folds it: its rows go and the header keeps a clear chevron at
    // its end (an unfolded header shows none until the pointer is over it), so a folded project
    // does not read as an empty one.
    void aFoldedProjectShowsItsChevron() {
        const QModelIndex alpha = f->model()->sectionIndex(f->model()->sections().at(0).id);
        const QModelIndex beta = f->model()->sectionIndex(f->model()->sections().at(1).id);
        QCOMPARE(alpha.data(Qt::AccessibleTextRole).toString(), QStringLiteral("ALPHA"));
        QTest::mouseClick(f->list()->viewport(), Qt::LeftButton, {}, f->list()->visualRect(alpha).center());
        QTRY_VERIFY(!f->list()->isExpanded(alpha));
        QVERIFY(f->list()->isExpanded(beta));
        // The pointer away from both headers, over the last row.
        const QModelIndex last = f->rowTitled(QStringLiteral("release notes"));
        QTest::mouseMove(f->list()->viewport(), f->list()->visualRect(last).center());
        QApplication::processEvents();
        const QImage shown = f->list()->viewport()->grab().toImage();
        const auto chevronArea = [&](const QModelIndex& header) {
            const QRect r = f->list()->visualRect(header);
            return QRect(r.right() - 24, r.top(), 24, r.height()).intersected(shown.rect());
        };
        QVERIFY2(inkHeight(shown, chevronArea(alpha)) >= 8,
                 qPrintable(QString::number(inkHeight(shown, chevronArea(alpha)))));
        QCOMPARE(inkHeight(shown, chevronArea(beta)), 0);
    }

    void renamingNamesTheSessionAndABlankNameUndoesIt() {
        chooseFromMenu(f->rowTitled(QStringLiteral("write the docs")), QStringLiteral("Rename…"));
        auto* sheet = findVisible<RenameSessionSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->field()->placeholderText(), QStringLiteral("Session name"));
        QVERIFY(sheet->field()->text().isEmpty());
        QCOMPARE(f->sidebar->renamingSession()->id, QStringLiteral("a2"));
        QTest::keyClicks(sheet->field(), QStringLiteral("Docs & <release>"));
        QTest::keyClick(sheet->field(), Qt::Key_Return);
        QTRY_VERIFY(!findVisible<RenameSessionSheet>());
        QVERIFY(!f->sidebar->renamingSession());
        QCOMPARE(f->storedPreference(QStringLiteral("sessionCustomNames"))
                     .toObject()
                     .value(f->key("a2"))
                     .toString(),
                 QStringLiteral("Docs & <release>"));
        QTRY_VERIFY(f->rowTitled(QStringLiteral("Docs & <release>")).isValid());

        // The field holds the name next time; spaces only remove it.
        chooseFromMenu(f->rowTitled(QStringLiteral("Docs & <release>")), QStringLiteral("Rename…"));
        sheet = findVisible<RenameSessionSheet>();
        QCOMPARE(sheet->field()->text(), QStringLiteral("Docs & <release>"));
        sheet->field()->setText(QStringLiteral("   "));
        sheet->defaultButton()->click();
        QTRY_VERIFY(f->rowTitled(QStringLiteral("write the docs")).isValid());
        QVERIFY(!f->storedPreference(QStringLiteral("sessionCustomNames")).toObject().contains(f->key("a2")));

        // Cancel changes nothing.
        chooseFromMenu(f->rowTitled(QStringLiteral("write the docs")), QStringLiteral("Rename…"));
        sheet = findVisible<RenameSessionSheet>();
        sheet->field()->setText(QStringLiteral("never"));
        sheet->cancelButton()->click();
        QTRY_VERIFY(!findVisible<RenameSessionSheet>());
        QVERIFY(!f->storedPreference(QStringLiteral("sessionCustomNames")).toObject().contains(f->key("a2")));
    }

    void pinningMovesARowAndItsMenuFollows() {
        chooseFromMenu(f->rowTitled(QStringLiteral("release notes")), QStringLiteral("Pin"));
        QCOMPARE(sortedStrings(f->storedPreference(QStringLiteral("pinnedSessionIds"))),
                 QStringList{f->key("b1")});
        QTRY_COMPARE(f->shownLines(), (QStringList{"# Pinned", "release notes", "# ALPHA", "fix the parser",
                                                   "write the docs"}));
        QMenu* menu = f->openMenu(f->rowTitled(QStringLiteral("release notes")));
        QCOMPARE(SidebarFixture::actionTexts(menu),
                 (QStringList{"Rename…", "---", "Unpin", "---", "Remind Me (15m)", "Remind Me at…", "---",
                              "Dismiss"}));
        SidebarFixture::action(menu, QStringLiteral("Unpin"))->trigger();
        menu->close();
        QTRY_COMPARE(f->shownLines().first(), QStringLiteral("# ALPHA"));
    }

    void remindersGoToTheNotificationsAndTheBoard() {
        f->coordinator->preferences()->setValue(QStringLiteral("snoozeDuration"), 60);
        const qsizetype before = f->coordinator->notificationCenter()->pendingRequests().size();
        chooseFromMenu(f->rowTitled(QStringLiteral("release notes")), QStringLiteral("Remind Me (1h)"));
        const QList<NotificationRequest> pending = f->coordinator->notificationCenter()->pendingRequests();
        QCOMPARE(pending.size(), before + 1);
        QVERIFY(qAbs(QDateTime::currentDateTime().secsTo(*pending.last().fireDate) - 3600) < 60);

        QSignalSpy requested(f->sidebar, &SidebarView::reminderRequested);
        chooseFromMenu(f->rowTitled(QStringLiteral("release notes")), QStringLiteral("Remind Me at…"));
        QCOMPARE(requested.size(), 1);
        const auto target = requested.first().first().value<ReminderTarget>();
        QCOMPARE(target.session()->id, QStringLiteral("b1"));
        QCOMPARE(target.session()->title, QStringLiteral("release notes"));
        QCOMPARE(target.session()->projectName, QStringLiteral("BETA"));
        QCOMPARE(target.session()->projectPath, f->projectPath("beta"));
        QVERIFY(!target.session()->branch);
    }

    // "Remind Me (…)" shows a reminder the task list refused, as "Remind Me at…" does.
    void aReminderTheTaskListRefusesIsShown() {
        auto* store = new FakeCalendarBackend(f->coordinator.get());
        store->lists = {CalendarInfo{"q", "Quorvel", std::nullopt, "On This Computer"}};
        f->coordinator->reminders()->setRemindersService(new RemindersService(store, f->coordinator.get()));
        f->coordinator->preferences()->setValue(QStringLiteral("syncToAppleReminders"), true);
        chooseFromMenu(f->rowTitled(QStringLiteral("release notes")), QStringLiteral("Remind Me (15m)"));
        QTRY_COMPARE(store->added.size(), 1);
        QVERIFY(!f->window->reminderErrorAlert());

        store->failNextAdd = CalendarError{"the task list is read-only"};
        chooseFromMenu(f->rowTitled(QStringLiteral("release notes")), QStringLiteral("Remind Me (15m)"));
        QTRY_VERIFY(f->window->reminderErrorAlert());
        QVERIFY(f->window->reminderErrorAlert()->informativeText().contains("the task list is read-only"));
        f->coordinator->preferences()->setValue(QStringLiteral("syncToAppleReminders"), false);
    }

    // With worktrees shown, a project of several workspaces lists the chosen workspace's sessions
    // under tabs that choose it, and the footer offers "New Worktree" while Claude is shown.
    void worktreeTabsChooseTheWorkspaceShown() {
        f = std::make_unique<SidebarFixture>(QList<SidebarSessionSpec>{
            {QStringLiteral("m1"), QStringLiteral("gamma"), QStringLiteral("main work"), 2},
            {QStringLiteral("w1"), QStringLiteral("gamma/.claude/worktrees/fix"), QStringLiteral("tree work"),
             3},
        });
        QVERIFY(!f->coordinator->settings()->showExperimentalWorktrees());
        QVERIFY(!f->rowTitled(QStringLiteral("Workspaces")).isValid());
        QVERIFY(f->sidebar->newWorkControls()->newWorktreeButton()->isHidden());

        f->coordinator->settings()->setShowExperimentalWorktrees(true);
        f->sidebar->flushUpdates();
        QCOMPARE(f->shownLines().mid(0, 3), (QStringList{"# GAMMA", "Workspaces", "main work"}));
        const QModelIndex tabsRow = f->rowTitled(QStringLiteral("Workspaces"));
        QVERIFY(!(f->model()->flags(tabsRow) & Qt::ItemIsSelectable));
        auto* tabs = qobject_cast<WorkspaceTabsView*>(f->list()->indexWidget(tabsRow));
        QVERIFY(tabs);
        QTRY_VERIFY(tabs->isVisible());
        QCOMPARE(tabs->tabs().size(), 2);
        QCOMPARE(tabs->selectedWorkspaceID(), QStringLiteral("main"));
        QVERIFY(!f->sidebar->newWorkControls()->newWorktreeButton()->isHidden());

        // Choosing the worktree's tab records the choice for the project and lists its sessions
        // only: the main checkout's go.
        WorkspaceTab* tree = tabs->tabs().at(1);
        QCOMPARE(tree->name(), QStringLiteral("fix"));
        QTest::mouseClick(tree, Qt::LeftButton);
        QCOMPARE(f->board()->workspaceSelections().value(f->projectPath("gamma")), QStringLiteral("fix"));
        f->sidebar->flushUpdates();
        QCOMPARE(f->shownLines().mid(0, 2), (QStringList{"# GAMMA", "Workspaces"}));
        QVERIFY(!f->shownLines().contains(QStringLiteral("main work")));
        QCOMPARE(tabs->selectedWorkspaceID(), QStringLiteral("fix"));

        // The footer offers a worktree only for Claude.
        f->coordinator->settings()->setProviderFilter(Provider::codex);
        f->sidebar->flushUpdates();
        QVERIFY(f->sidebar->newWorkControls()->newWorktreeButton()->isHidden());
    }

    // "New Session" beside a pinned session starts in that session's project, which the pin took
    // out of the list, not in the first project listed.
    void aNewSessionBesideAPinnedSessionStartsInItsProject() {
        chooseFromMenu(f->rowTitled(QStringLiteral("release notes")), QStringLiteral("Pin"));
        QTRY_COMPARE(f->shownLines().mid(0, 3), (QStringList{"# Pinned", "release notes", "# ALPHA"}));
        f->click(f->rowTitled(QStringLiteral("release notes")));
        QCOMPARE(f->board()->primarySelectedSessionKey(), f->key("b1"));
        f->sidebar->newWorkControls()->newSessionButton()->click();
        QVERIFY(f->board()->pendingSession());
        QCOMPARE(f->board()->pendingSession()->projectPath, f->projectPath("beta"));
    }

    void aNewSessionShowsAPendingRowInItsProject() {
        f->click(f->rowTitled(QStringLiteral("release notes")));
        f->sidebar->newWorkControls()->newSessionButton()->click();
        const auto pending = f->board()->pendingSession();
        QVERIFY(pending);
        QCOMPARE(pending->projectPath, f->projectPath("beta"));
        QVERIFY(f->board()->isNewSession());
        f->sidebar->flushUpdates();
        QCOMPARE(f->shownLines().mid(3), (QStringList{"# BETA", "release notes", "New Session"}));
        // The launch is the selection, and choosing its row keeps it.
        QCOMPARE(f->board()->selectedSessionIDs(), QSet<QString>{pending->id});
        QVERIFY(f->isShownSelected(f->rowTitled(QStringLiteral("New Session"))));
        f->click(f->rowTitled(QStringLiteral("New Session")));
        QVERIFY(f->board()->pendingSession());
        // Choosing a session sets the launch aside; its row stays and brings it back.
        f->click(f->rowTitled(QStringLiteral("fix the parser")));
        QVERIFY(!f->board()->pendingSession());
        QVERIFY(!f->board()->isNewSession());
        f->sidebar->flushUpdates();
        QVERIFY(f->rowTitled(QStringLiteral("New Session")).isValid());
        f->click(f->rowTitled(QStringLiteral("New Session")));
        QVERIFY(f->board()->pendingSession());
        QCOMPARE(f->board()->pendingSession()->id, pending->id);
        QVERIFY(f->board()->isNewSession());
    }

    void openingADirectoryStartsThereWithoutWaiting() {
        QTemporaryDir elsewhere;
        const QString folder = elsewhere.path() + QStringLiteral("/tooling");
        QDir().mkpath(folder);
        SidebarNewWorkControls* controls = f->sidebar->newWorkControls();
        QCOMPARE(SidebarFixture::actionTexts(controls->menu()), QStringList{"Open Directory…"});
        SidebarFixture::action(controls->menu(), QStringLiteral("Open Directory…"))->trigger();
        auto* dialog = findVisible<QFileDialog>();
        QVERIFY(dialog); // shown, and this test goes on: nothing waits for it
        QCOMPARE(dialog->windowTitle(),
                 QStringLiteral("Choose a directory to start a new Claude Code session in."));
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        dialog->setDirectory(folder);
        QMetaObject::invokeMethod(dialog, "accept");
        const auto pending = f->board()->pendingSession();
        QVERIFY(pending);
        QCOMPARE(pending->projectPath, folder);
        f->sidebar->flushUpdates();
        QCOMPARE(f->shownLines().mid(5), (QStringList{"# TOOLING", "New Session"}));

        // Cancelled, nothing starts.
        SidebarFixture::action(controls->menu(), QStringLiteral("Open Directory…"))->trigger();
        dialog = findVisible<QFileDialog>();
        QVERIFY(dialog);
        QMetaObject::invokeMethod(dialog, "reject");
        QCOMPARE(f->board()->pendingSession()->projectPath, folder);

        // A folder of a listed project (named with a trailing "/") starts in that project.
        f->sidebar->startSessionInFolder(f->projectPath("alpha") + QLatin1Char('/'));
        QCOMPARE(f->board()->pendingSession()->projectPath, f->projectPath("alpha"));
        f->sidebar->flushUpdates();
        QCOMPARE(f->shownLines().mid(0, 4),
                 (QStringList{"# ALPHA", "fix the parser", "write the docs", "New Session"}));
    }

    void changingAProjectsIconStoresIt() {
        const QModelIndex header = f->model()->index(0, 0);
        QCOMPARE(header.data(Qt::AccessibleTextRole).toString(), QStringLiteral("ALPHA"));
        QMenu* menu = f->openMenu(header);
        QCOMPARE(SidebarFixture::actionTexts(menu), QStringList{"Change Icon…"});
        SidebarFixture::action(menu, QStringLiteral("Change Icon…"))->trigger();
        menu->close();
        ProjectIconPickerView* picker = f->sidebar->iconPicker();
        QVERIFY(picker);
        QCOMPARE(f->sidebar->iconPickerProject(), f->projectPath("alpha"));
        QVERIFY(!picker->cells().isEmpty());
        ProjectIconCell* cell = picker->cells().at(3);
        const QString icon = cell->icon();
        cell->click();
        QTRY_VERIFY(!f->sidebar->iconPicker());
        QVERIFY(!f->sidebar->iconPickerProject());
        const QJsonObject overrides =
            f->storedPreference(QStringLiteral("projectIconManualOverridesByPath")).toObject();
        QCOMPARE(overrides.size(), 1);
        QVERIFY(f->projectPath("alpha").endsWith(overrides.begin().key()));
        QCOMPARE(overrides.begin().value().toString(), icon);
        QTRY_COMPARE(f->model()->sections().at(0).icon, icon);
    }

    void theProviderPickerKeepsASelectionPerAgent() {
        f.reset();
        f = std::make_unique<SidebarFixture>(QList<SidebarSessionSpec>{
            {QStringLiteral("a1"), QStringLiteral("alpha"), QStringLiteral("fix the parser"), 2},
            {QStringLiteral("c1"), QStringLiteral("alpha"), QStringLiteral("codex work"), 4, true},
        });
        ProviderPicker* picker = f->sidebar->providerPicker();
        QVERIFY(!picker->isVisibleTo(f->sidebar)); // one agent: no picker
        f->coordinator->settings()->setProviderMode(ProviderMode::both);
        QVERIFY(picker->isVisibleTo(f->sidebar));
        f->click(f->rowTitled(QStringLiteral("fix the parser")));

        picker->segment(Provider::codex)->click();
        QCOMPARE(f->coordinator->settings()->providerFilter(), Provider::codex);
        QCOMPARE(f->storedPreference(QStringLiteral("providerFilter")).toString(), QStringLiteral("codex"));
        f->sidebar->flushUpdates();
        QCOMPARE(f->shownLines(), (QStringList{"# ALPHA", "codex work"}));
        QVERIFY(f->board()->selectedSessionIDs().isEmpty());
        f->click(f->rowTitled(QStringLiteral("codex work")));
        QCOMPARE(f->board()->activeTerminalKey(), f->codexKey("c1"));

        picker->segment(Provider::claude)->click();
        QCOMPARE(f->board()->selectedSessionIDs(), QSet<QString>{f->key("a1")});
        QCOMPARE(f->board()->activeTerminalKey(), f->key("a1"));
        f->sidebar->flushUpdates();
        QVERIFY(f->isShownSelected(f->rowTitled(QStringLiteral("fix the parser"))));
        picker->segment(Provider::codex)->click();
        QCOMPARE(f->board()->selectedSessionIDs(), QSet<QString>{f->codexKey("c1")});
    }
};

QUORVEL_TEST_MAIN(SidebarActionsTest)

} // namespace sidebar_actions_test

#include "test_sidebar_actions.moc"
