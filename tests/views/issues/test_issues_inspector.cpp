// The issue pane over the fixture data: the list from GitHub's caches, typing narrows after the
// pause, a poll with nothing new touches no row, and quick-add's failure puts the form back.
#include "app/IssueWorkLinkStore.h"
#include "app/MenuBarViewModel.h"
#include "app/QuorvelBoardViewModel.h"
#include "github/GitHubService.h"
#include "github/NetworkAccess.h"
#include "sessions/SessionMonitor.h"
#include "support/AgentHomeBuilder.h"
#include "support/AwaitTask.h"
#include "support/TempGitRepo.h"
#include "support/TestMain.h"
#include "support/ViewFixture.h"
#include "terminal/TerminalView.h"
#include "views/common/EditLabelsSheet.h"
#include "views/common/FilterBar.h"
#include "views/common/KeyboardConventions.h"
#include "views/common/LabelColor.h"
#include "views/issues/EditIssueSheet.h"
#include "views/issues/EmptyStateCard.h"
#include "views/issues/IssueActionPopover.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssuesInspectorView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace issues_inspector_test {

using namespace quorvel;
using namespace quorvel::test;

QStringList menuEntries(QToolButton* button) {
    QStringList entries;
    for (QAction* action : button->menu()->actions())
        if (!action->isSeparator())
            entries << action->text();
    return entries;
}

class IssuesInspectorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ViewFixture> m_fixture;
    std::unique_ptr<IssueWorkLinkStore> m_links;
    std::unique_ptr<QuorvelBoardViewModel> m_board;
    QString m_repo;
    Project m_project;

    // Shows `view` on the fixture's project in an active window of its own, as the keys want it.
    bool showActive(IssuesInspectorView& view) {
        view.resize(320, 700);
        view.setProject(m_project);
        view.show();
        view.activateWindow();
        return QTest::qWaitForWindowActive(&view);
    }

    static QListView* issueList(IssuesInspectorView& view) {
        for (QListView* candidate : view.findChildren<QListView*>())
            if (candidate->accessibleName() == QLatin1String("Issue list"))
                return candidate;
        return nullptr;
    }

private slots:
    void initTestCase() {
        m_fixture = std::make_unique<ViewFixture>();
        QVERIFY(m_fixture->start());
        MenuBarViewModel& vm = m_fixture->coordinator();
        if (const auto project = m_fixture->projectWithIssues(2)) {
            m_repo = project->repo;
            m_project.path = project->path;
        }
        QVERIFY2(!m_repo.isEmpty(), "no fixture project with issues");
        m_links = std::make_unique<IssueWorkLinkStore>(vm.preferences());
        m_board = std::make_unique<QuorvelBoardViewModel>(m_links.get());
    }

    void listFollowsTheCacheAndTypingNarrowsAfterThePause() {
        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        view.resize(320, 700);
        view.setProject(m_project);
        view.show();
        const QList<GitHubIssue> open = m_fixture->coordinator().gitHubService()->issues().value(m_repo);
        QCOMPARE(view.listModel()->rowCount(), open.size());
        const QString wanted = open.at(1).title;
        QLineEdit* field = view.filterBar()->queryField();
        QTest::keyClicks(field, wanted.toUpper());
        // Not yet: the list follows after the pause.
        QCOMPARE(view.listModel()->rowCount(), open.size());
        QTRY_VERIFY(view.listModel()->rowCount() < open.size());
        for (const IssueRow& row : view.listModel()->rows())
            QVERIFY(row.issue.title.contains(wanted, Qt::CaseInsensitive) ||
                    row.issue.body.value_or("").contains(wanted, Qt::CaseInsensitive));
    }

    // Once the list needs its vertical scroll bar, the rows still fit the width that shows.
    void rowsKeepToTheVisibleWidth() {
        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        view.resize(320, 700);
        view.setProject(m_project);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QListView* list = view.listView();
        QVERIFY(list->model()->rowCount() >= 2);
        list->setFixedHeight(list->visualRect(list->model()->index(0, 0)).height() + 8);
        QTRY_VERIFY(list->verticalScrollBar()->isVisible());
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        QTRY_VERIFY2(list->visualRect(list->model()->index(0, 0)).right() < list->viewport()->width(),
                     qPrintable(QStringLiteral("%1 wide in %2")
                                    .arg(list->visualRect(list->model()->index(0, 0)).width())
                                    .arg(list->viewport()->width())));
    }

    // Tab leaves quick-add's details for the menus beside it; it writes no tab into the details.
    void tabLeavesTheDetailsField() {
        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        view.setProject(m_project);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QPlainTextEdit* details = nullptr;
        for (QPlainTextEdit* field : view.findChildren<QPlainTextEdit*>())
            if (field->accessibleName() == QStringLiteral("Optional details"))
                details = field;
        QVERIFY(details);
        details->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(details->hasFocus());
        QTest::keyClicks(details, QStringLiteral("Seen on staging"));
        QTest::keyClick(details, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), view.quickAddMilestoneMenu());
        QCOMPARE(details->toPlainText(), QStringLiteral("Seen on staging"));
        details->clear();
    }

    // Added by keys (Tab to "Add", Space), the next title is typed at once: the keys stay in the
    // title field while "Add" turns disabled, never passing on to the terminal beside the pane.
    void quickAddByKeysKeepsTheKeysInTheTitle() {
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* view = new IssuesInspectorView(&m_fixture->coordinator(), m_board.get(), &window);
        layout->addWidget(view);
        auto* terminal = new TerminalView(&window); // next in the window's Tab chain
        layout->addWidget(terminal);
        view->setProject(m_project);
        window.resize(900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QByteArray path = "/repos/" + m_repo.toUtf8() + "/issues";
        const qsizetype before = m_fixture->server().requestsTo("POST", path).size();

        view->quickAddTitleField()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(view->quickAddTitleField(), QStringLiteral("First by keys"));
        for (int tabs = 0; QApplication::focusWidget() != view->quickAddButton(); ++tabs) {
            QVERIFY2(tabs < 6, "Tab never reached Add");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QTest::keyClick(view->quickAddButton(), Qt::Key_Space);
        QCOMPARE(QApplication::focusWidget(), view->quickAddTitleField());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Second"));
        QCOMPARE(view->quickAddTitleField()->text(), QStringLiteral("Second"));

        QTRY_COMPARE(m_fixture->server().requestsTo("POST", path).size(), before + 1);
        QCOMPARE(m_fixture->server().requestsTo("POST", path).last().json().value("title").toString(),
                 QStringLiteral("First by keys"));
        QTRY_VERIFY(view->quickAddButton()->isEnabled());
        QCOMPARE(QApplication::focusWidget(), view->quickAddTitleField());
        // Its Return adds it in turn.
        QTest::keyClick(view->quickAddTitleField(), Qt::Key_Return);
        QTRY_COMPARE(m_fixture->server().requestsTo("POST", path).size(), before + 2);
        QCOMPARE(m_fixture->server().requestsTo("POST", path).last().json().value("title").toString(),
                 QStringLiteral("Second"));
        QVERIFY(!terminal->hasFocus());
    }

    // The keyboard's row shows the focus ring, and Return (or Space) opens its actions as a click
    // does, with the keys in them.
    void anIssueRowOpensByKeys() {
        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        QVERIFY(showActive(view));
        m_board->setSelectedIssueID(std::nullopt);
        QListView* list = issueList(view);
        QVERIFY(list && list->model()->rowCount() > 1);
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Down);
        const QModelIndex current = list->currentIndex();
        QVERIFY(current.isValid());
        const QRect rowRect = list->visualRect(current);
        const QImage focused = list->viewport()->grab(rowRect).toImage();
        view.quickAddTitleField()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!list->hasFocus());
        QVERIFY(focused != list->viewport()->grab(rowRect).toImage());

        // On a row with a description (shown above the actions in the popover).
        const QList<IssueRow>& rows = view.listModel()->rows();
        const auto described = std::find_if(rows.begin(), rows.end(), [](const IssueRow& each) {
            return !each.issue.body.value_or(QString()).trimmed().isEmpty();
        });
        QVERIFY(described != rows.end());
        const int describedRow = int(described - rows.begin());
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        list->setCurrentIndex(list->model()->index(describedRow, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(view.actionPopover() && view.actionPopover()->isVisible());
        QCOMPARE(m_board->selectedIssueID(), view.listModel()->rows().at(describedRow).issue.id);
        // The first action has the keys (not the description above it).
        QVERIFY(view.actionPopover()->findChild<QScrollArea*>());
        QVERIFY(view.actionPopover()->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("Start Session"));
        view.actionPopover()->close();
        QTRY_VERIFY(!view.actionPopover());
        m_board->setSelectedIssueID(std::nullopt);
    }

    // Closed and reopened by keys alone, with the list narrowed to the one issue: each time the
    // list empties under the keys they land on the tab shown, never nowhere.
    void anIssueIsClosedAndReopenedByKeys() {
        installKeyboardConventions();
        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        QVERIFY(showActive(view));
        m_board->setSelectedIssueID(std::nullopt);
        const GitHubIssue issue = m_fixture->coordinator().gitHubService()->issues().value(m_repo).first();
        QTest::keyClicks(view.filterBar()->queryField(), issue.title);
        QTRY_COMPARE(view.listModel()->rowCount(), 1);
        QListView* list = issueList(view);
        QVERIFY(list);
        const auto tab = [&view](const QString& name) -> QToolButton* {
            for (QToolButton* candidate : view.findChildren<QToolButton*>())
                if (candidate->accessibleName() == name)
                    return candidate;
            return nullptr;
        };
        const auto act = [&](const QString& action) {
            list->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(list->hasFocus());
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            QTRY_VERIFY(view.actionPopover() && view.actionPopover()->isVisible());
            QPushButton* button = nullptr;
            for (QPushButton* candidate : view.actionPopover()->findChildren<QPushButton*>())
                if (candidate->accessibleName() == action)
                    button = candidate;
            QVERIFY2(button, qPrintable(action));
            while (QApplication::focusWidget() != button) {
                QWidget* before = QApplication::focusWidget();
                QTest::keyClick(before, Qt::Key_Tab);
                QVERIFY2(QApplication::focusWidget() != before, "Tab does not reach the action");
            }
            QTest::keyClick(button, Qt::Key_Return);
            // The offscreen platform leaves no window active once the popover has gone.
            QTRY_VERIFY(!view.actionPopover());
            view.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&view));
        };

        act(QStringLiteral("Close Issue"));
        QTRY_COMPARE(view.listModel()->rowCount(), 0);
        QTRY_COMPARE(QApplication::focusWidget(), tab(QStringLiteral("Open issues")));

        QTest::keyClick(tab(QStringLiteral("Closed issues")), Qt::Key_Space);
        QTRY_COMPARE(view.listModel()->rowCount(), 1);
        act(QStringLiteral("Reopen Issue"));
        QTRY_COMPARE(view.listModel()->rowCount(), 0);
        QTRY_COMPARE(QApplication::focusWidget(), tab(QStringLiteral("Closed issues")));
        const auto isOpen = [&] {
            const QList<GitHubIssue> open = m_fixture->coordinator().gitHubService()->issues().value(m_repo);
            return std::any_of(open.begin(), open.end(),
                               [&issue](const GitHubIssue& each) { return each.id == issue.id; });
        };
        QTRY_VERIFY(isOpen());
        view.filterBar()->queryField()->clear();
    }

    // The tabs reached by the keyboard (F6 lands on the first) show the ring, chosen or not.
    void theTabsShowTheKeyboardFocus() {
        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        QVERIFY(showActive(view));
        const auto named = [&view](const QString& name) -> QToolButton* {
            for (QToolButton* candidate : view.findChildren<QToolButton*>())
                if (candidate->accessibleName() == name)
                    return candidate;
            return nullptr;
        };
        QToolButton* open = named(QStringLiteral("Open issues"));
        QToolButton* closed = named(QStringLiteral("Closed issues"));
        QToolButton* addFilter = named(QStringLiteral("Add Filter"));
        QVERIFY(open && closed && addFilter);
        QVERIFY(open->isChecked() && !closed->isChecked());
        addFilter->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(addFilter->hasFocus());
        const QImage openUnfocused = open->grab().toImage();
        const QImage closedUnfocused = closed->grab().toImage();
        // Back from the filter bar: first the closed tab, then the open (chosen) one.
        QTest::keyClick(addFilter, Qt::Key_Tab, Qt::ShiftModifier);
        QTRY_VERIFY(closed->hasFocus());
        QVERIFY(closed->grab().toImage() != closedUnfocused);
        QTest::keyClick(closed, Qt::Key_Tab, Qt::ShiftModifier);
        QTRY_VERIFY(open->hasFocus());
        QVERIFY(open->grab().toImage() != openUnfocused);
        QCOMPARE(closed->grab().toImage(), closedUnfocused);
    }

    void pollWithNothingNewTouchesNoRow() {
        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        view.setProject(m_project);
        IssueListModel* model = view.listModel();
        QVERIFY(model->rowCount() > 0);
        m_board->setSelectedIssueID(model->rows().first().issue.id);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        GitHubService* github = m_fixture->coordinator().gitHubService();
        QVERIFY(awaitTask(github->fetchAll(github->pollingRepos())).ok());
        QCOMPARE(changed.count() + inserted.count() + removed.count() + reset.count(), 0);
        QVERIFY(model->rows().first().isSelected);
        m_board->setSelectedIssueID(std::nullopt);
    }

    void quickAddFailureBringsTheFormBack() {
        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        view.setProject(m_project);
        const QByteArray path = "/repos/" + m_repo.toUtf8() + "/issues";
        m_fixture->server().overrideReply(
            "POST", path, CannedReply::json(422, QJsonObject{{"message", "Validation Failed"}}), 1);
        QSignalSpy errors(&view, &IssuesInspectorView::errorShown);
        QTest::keyClicks(view.quickAddTitleField(), "  New from quick add ");
        view.quickAddDetailsField()->setPlainText("Some details");
        QVERIFY(view.quickAddButton()->isEnabled());
        QTest::mouseClick(view.quickAddButton(), Qt::LeftButton);
        // Emptied at once, locked while the request runs but for the title (the next one).
        QCOMPARE(view.quickAddTitleField()->text(), QString());
        QVERIFY(view.quickAddTitleField()->isEnabled());
        QVERIFY(!view.quickAddDetailsField()->isEnabled());
        QVERIFY(!view.quickAddButton()->isEnabled());
        QTRY_COMPARE(errors.count(), 1);
        QVERIFY(errors.first().first().toString().startsWith("Couldn't add issue. "));
        QCOMPARE(view.quickAddTitleField()->text(), QStringLiteral("New from quick add"));
        QCOMPARE(view.quickAddDetailsField()->toPlainText(), QStringLiteral("Some details"));
        const auto posts = m_fixture->server().requestsTo("POST", path);
        QCOMPARE(posts.last().json().value("title").toString(), QStringLiteral("New from quick add"));

        // Now it goes through: the new issue heads the list.
        QTest::mouseClick(view.quickAddButton(), Qt::LeftButton);
        QTRY_COMPARE(view.listModel()->rows().first().issue.title, QStringLiteral("New from quick add"));
        QCOMPARE(view.quickAddTitleField()->text(), QString());
        QCOMPARE(errors.count(), 1);
    }

    // GitHub took the create but never answered: no text comes back for a blind retry. The next
    // poll answers: created, the issue is listed; not created, the text comes back.
    void anUnansweredQuickAddWaitsForThePoll() {
        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        view.setProject(m_project);
        GitHubService* github = m_fixture->coordinator().gitHubService();
        const QByteArray path = "/repos/" + m_repo.toUtf8() + "/issues";
        HttpLimits limits;
        limits.silence = std::chrono::milliseconds(300);
        setHttpLimits(limits);
        QSignalSpy errors(&view, &IssuesInspectorView::errorShown);
        const auto add = [&](const QString& title) {
            QTest::keyClicks(view.quickAddTitleField(), title);
            QTest::mouseClick(view.quickAddButton(), Qt::LeftButton);
        };

        Delivery silent;
        silent.mode = Delivery::Mode::silent;
        m_fixture->server().setDelivery("POST", path, silent, 1);
        add("Made but unconfirmed");
        QTRY_COMPARE(errors.count(), 1);
        QCOMPARE(
            errors.last().first().toString(),
            QStringLiteral("Couldn't confirm the new issue. The request timed out: GitHub did not answer "
                           "within 0.3 seconds. The issue may have been created: it is looked for at the "
                           "next refresh."));
        QCOMPARE(view.quickAddTitleField()->text(), QString());
        QVERIFY(awaitTask(github->fetchAll(github->pollingRepos())).ok());
        QTRY_COMPARE(view.listModel()->rows().first().issue.title, QStringLiteral("Made but unconfirmed"));
        QCOMPARE(view.quickAddTitleField()->text(), QString());
        QCOMPARE(errors.count(), 1);

        m_fixture->server().overrideReply("POST", path, CannedReply::empty(500), 1);
        m_fixture->server().setDelivery("POST", path, silent, 1);
        add("Never made");
        QTRY_COMPARE(errors.count(), 2);
        QCOMPARE(view.quickAddTitleField()->text(), QString());
        QVERIFY(awaitTask(github->fetchAll(github->pollingRepos())).ok());
        QCOMPARE(errors.count(), 3);
        QCOMPARE(
            errors.last().first().toString(),
            QStringLiteral("The issue \u201CNever made\u201D was not created on GitHub. Its text is back in "
                           "the form."));
        QCOMPARE(view.quickAddTitleField()->text(), QStringLiteral("Never made"));
        setHttpLimits(HttpLimits{});
        view.quickAddTitleField()->clear();
    }

    void quickAddEditorsReachGitHubAndChooseWhatTheyCreate() {
        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        view.setProject(m_project);
        QToolButton* labelsButton = nullptr;
        for (QToolButton* button : view.findChildren<QToolButton*>())
            if (button->accessibleName() == "Labels")
                labelsButton = button;
        QVERIFY(labelsButton);
        QAction* edit = nullptr;
        for (QAction* action : labelsButton->menu()->actions())
            if (action->text() == "Edit Labels…")
                edit = action;
        QVERIFY(edit);
        edit->trigger();
        auto* editor = view.window()->findChild<EditLabelsSheet*>();
        QVERIFY(editor);
        QCOMPARE(editor->rows().size(),
                 m_fixture->coordinator().gitHubService()->repoLabels().value(m_repo).size());
        QTest::keyClicks(editor->newNameField(), "from the pane");
        QTest::mouseClick(editor->addButton(), Qt::LeftButton);
        QTRY_COMPARE(labelsButton->text(), QStringLiteral("from the pane"));
        const auto posts = m_fixture->server().requestsTo("POST", "/repos/" + m_repo.toUtf8() + "/labels");
        QCOMPARE(posts.last().json().value("name").toString(), QStringLiteral("from the pane"));
        QCOMPARE(posts.last().json().value("color").toString(), QStringLiteral("0075ca"));
    }

    // The Labels menus of quick add and of Edit Issue stay open while labels are picked, by the
    // pointer or by keys, each label with its colour, and neither moves nor grows under the
    // pointer; the picks show once the menu closes.
    void labelMenusStayOpenWhileLabelsArePicked() {
        const QList<GitHubIssue::Label> labels =
            m_fixture->coordinator().gitHubService()->repoLabels().value(m_repo);
        QVERIFY(labels.size() >= 2);
        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        view.resize(320, 700);
        view.setProject(m_project);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.editIssue(m_fixture->coordinator().gitHubService()->issues().value(m_repo).first());
        QVERIFY(view.editSheet());
        EditIssueSheet* sheet = view.editSheet();
        for (const GitHubIssue::Label& label : labels.mid(0, 2))
            if (sheet->draft().labelNames.contains(label.name))
                sheet->toggleLabel(label.name);
        QSet<QString> chosen = sheet->draft().labelNames;
        chosen << labels.at(0).name << labels.at(1).name;

        const auto pickTwo = [&](QToolButton* button) {
            QMenu* menu = button->menu();
            const auto actionFor = [menu](const QString& name) -> QAction* {
                for (QAction* action : menu->actions())
                    if (action->text() == name)
                        return action;
                return nullptr;
            };
            // Near the foot of the screen, where a menu that grew would move up under the pointer.
            const QRect screen = button->screen()->availableGeometry();
            menu->popup(QPoint(screen.left() + 40, screen.bottom() - menu->sizeHint().height()));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            QAction* first = actionFor(labels.at(0).name);
            QAction* second = actionFor(labels.at(1).name);
            QVERIFY(first && second);
            QVERIFY(!first->isChecked() && !second->isChecked());
            for (const auto& [action, label] :
                 {std::pair{first, labels.at(0)}, std::pair{second, labels.at(1)}})
                QCOMPARE(action->icon().pixmap(16, 16).toImage().pixelColor(8, 8).name(),
                         labelColorFromHex(label.color).name());
            const QRect place = menu->geometry();
            const QRect secondAt = menu->actionGeometry(second);

            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(first).center());
            QVERIFY(menu->isVisible());
            QVERIFY(first->isChecked());
            QCOMPARE(menu->geometry(), place);
            QCOMPARE(menu->actionGeometry(second), secondAt);

            menu->setActiveAction(second);
            QTest::keyClick(menu, Qt::Key_Return);
            QVERIFY(menu->isVisible());
            QVERIFY(second->isChecked());
            QCOMPARE(menu->geometry(), place);
            QTest::keyClick(menu, Qt::Key_Space);
            QVERIFY(menu->isVisible());
            QVERIFY(!second->isChecked());
            QTest::keyClick(menu, Qt::Key_Space);
            QVERIFY(second->isChecked());

            QTest::keyClick(menu, Qt::Key_Escape);
            QTRY_VERIFY(!menu->isVisible());
        };
        pickTwo(view.quickAddLabelsMenu());
        QStringList quick{labels.at(0).name, labels.at(1).name};
        std::sort(quick.begin(), quick.end());
        QTRY_COMPARE(view.quickAddLabelsMenu()->text(), quick.join(", "));
        pickTwo(sheet->labelsMenuButton());
        QCOMPARE(sheet->draft().labelNames, chosen);
        QTRY_COMPARE(sheet->labelsMenuButton()->text(), QString::number(chosen.size()) + " selected");
    }

    // A folder with no GitHub repository: "Add" says under the bar why it sent nothing and keeps
    // what was typed; no menu offers an editor, nor does the edit sheet. With a repository the line
    // goes and the editors are offered, with no disabled "No Labels Available" beside them.
    void quickAddWithoutARepositorySaysWhyAndOffersNoEditors() {
        QTemporaryDir folder;
        Project unlinked;
        unlinked.id = unlinked.path = folder.path();
        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        view.resize(320, 700);
        view.setProject(unlinked);
        view.show();
        QCOMPARE(menuEntries(view.quickAddMilestoneMenu()), QStringList{"None"});
        QCOMPARE(menuEntries(view.quickAddLabelsMenu()), QStringList{"No Labels Available"});
        QVERIFY(!view.editQuickAddLabels());
        QVERIFY(!view.editQuickAddMilestones());
        QVERIFY(!view.quickAddNotice()->isVisible());

        m_fixture->server().clearRequests();
        QTest::keyClicks(view.quickAddTitleField(), "Goes nowhere");
        QTest::mouseClick(view.quickAddButton(), Qt::LeftButton);
        QVERIFY(view.quickAddNotice()->isVisible());
        QCOMPARE(view.quickAddNotice()->text(),
                 QStringLiteral("This project isn't linked to a GitHub repository yet."));
        QCOMPARE(view.quickAddTitleField()->text(), QStringLiteral("Goes nowhere"));
        QTest::qWait(100);
        for (const auto& request : m_fixture->server().requests())
            QCOMPARE(request.method, QByteArray("GET"));

        view.editIssue(m_fixture->coordinator().gitHubService()->issues().value(m_repo).first());
        QVERIFY(view.editSheet());
        QVERIFY(!menuEntries(view.editSheet()->labelsMenuButton()).contains("Edit Labels…"));
        QVERIFY(!menuEntries(view.editSheet()->milestoneMenuButton()).contains("Edit Milestones…"));
        view.editSheet()->close();

        view.setProject(m_project);
        QVERIFY(!view.quickAddNotice()->isVisible());
        QVERIFY(menuEntries(view.quickAddMilestoneMenu()).contains("Edit Milestones…"));
        const QStringList labels = menuEntries(view.quickAddLabelsMenu());
        QVERIFY(labels.contains("Edit Labels…"));
        QVERIFY(!labels.contains("No Labels Available"));
    }

    // A second clone of a linked repository: once a link pass names its repository (here the one
    // "Link Repository" starts, its remote being linked already) the pane lists its issues.
    void aSecondCloneShowsItsIssuesOnceALinkPassNamesIt() {
        const QString clone = m_fixture->home() + "/second-clone";
        const QString bare = m_fixture->home() + "/.fixture-remotes/" + m_repo + ".git";
        QVERIFY(runProgram("git", {"clone", "-q", bare, clone}, m_fixture->home()) == 0);
        QVERIFY(runProgram("git", {"remote", "set-url", "origin", "git@github.com:" + m_repo + ".git"},
                           clone) == 0);
        Project project;
        project.id = project.path = clone;
        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        view.resize(320, 700);
        view.setProject(project);
        view.show();
        QCOMPARE(view.emptyState()->title(), QStringLiteral("No Repository Linked"));
        QCOMPARE(view.listModel()->rowCount(), 0);

        // The monitor comes to list the clone (a session there).
        AgentHomeBuilder(m_fixture->home())
            .addPrompt("second-clone-session", clone, "Work in the second clone",
                       QDateTime::currentDateTimeUtc());
        SessionMonitor* monitor = m_fixture->coordinator().sessionMonitor();
        monitor->refreshSessions();
        const auto listed = [&] {
            for (const Project& p : monitor->projects())
                if (p.path == clone)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(listed(), 20000);
        if (view.listModel()->rowCount() == 0) {
            QPushButton* link = view.emptyState()->button();
            QVERIFY(link->isVisible());
            QCOMPARE(link->accessibleName(), QStringLiteral("Link Repository"));
            QTest::mouseClick(link, Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(view.listModel()->rowCount() > 0, 20000);
        QCOMPARE(view.repoFullName(), std::optional<QString>(m_repo));
    }
};

QUORVEL_TEST_MAIN(IssuesInspectorTest)

} // namespace issues_inspector_test

#include "test_issues_inspector.moc"
