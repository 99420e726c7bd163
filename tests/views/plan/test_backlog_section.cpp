// The backlog section over the GitHub test server: rows, pills and empty states, clicks and
// double clicks, adding, drops from the plan, and an open row's editor across a poll and after
// its row has gone.
#include "support/SaveDelay.h"
#include "support/TestMain.h"
#include "views/common/EmptyState.h"
#include "views/common/Pill.h"
#include "views/plan/backlog/BacklogExpandedRow.h"
#include "views/plan/backlog/BacklogListModel.h"
#include "views/plan/backlog/BacklogListView.h"
#include "views/plan/backlog/BacklogPillsView.h"
#include "views/plan/backlog/BacklogRowDelegate.h"
#include "views/plan/backlog/PlanBacklogSection.h"
#include "views/plan/cards/InlineIssueEditor.h"
#include "views/plan/cards/IssueEditSession.h"
#include "views/plan/cards/PlanItemActionButton.h"

#include "support/AwaitTask.h"
#include "support/GitHubClientFixture.h"

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace backlog_section_test {

using namespace quorvel;
using namespace quorvel::test;

QStringList shownTitles(PlanBacklogSection& section) {
    QStringList titles;
    for (const BacklogRow& row : section.listView()->backlogModel()->rows())
        titles << row.entry.issue.title;
    return titles;
}

QPoint rowCenter(BacklogListView* list, int row) {
    return list->visualRect(list->backlogModel()->index(row)).center();
}

class BacklogSectionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { IssueEditSession::setSaveDelayMsForTesting(kSaveDelayMs); }

    void init() {
        f = std::make_unique<GitHubClientFixture>();
        f->server.addRepository("octo/lib");
        f->server.addIssue("octo/app", "Crash on start");    // #1, oldest
        f->server.addIssue("octo/app", "Fix login");         // #2
        f->server.addIssue("octo/lib", "Été release notes"); // lib #1
        repos = {GitHubClientFixture::repo("octo", "app"), GitHubClientFixture::repo("octo", "lib")};
        QVERIFY(awaitTask(f->service.fetchAll(repos)).ok());
        PlanViewServices services;
        services.github = &f->service;
        services.fetchRepos = [this] { return repos; };
        services.copyText = [this](const QString& text) { copied << text; };
        section = std::make_unique<PlanBacklogSection>(services);
        section->resize(700, 600);
        section->show();
        QVERIFY(QTest::qWaitForWindowExposed(section.get()));
        f->server.clearRequests();
    }

    void cleanup() {
        section.reset();
        copied.clear();
    }

    void rowsPillsAndEmptyStates() {
        QCOMPARE(shownTitles(*section), (QStringList{"Été release notes", "Fix login", "Crash on start"}));
        QList<PillButton*> pills = section->pillsView()->pills();
        QCOMPARE(pills.size(), 3);
        QCOMPARE(pills.at(1)->title(), QStringLiteral("APP 2"));
        QVERIFY(pills.at(0)->isSelected());

        // A pill narrows the list; a second click goes back to all.
        QTest::mouseClick(pills.at(2), Qt::LeftButton);
        QCOMPARE(shownTitles(*section), (QStringList{"Été release notes"}));
        QVERIFY(section->pillsView()->pills().at(2)->isSelected());
        QTest::mouseClick(section->pillsView()->pills().at(2), Qt::LeftButton);
        QCOMPARE(shownTitles(*section).size(), 3);
        // The filter lasts while the section is on screen: leaving the plan and coming back
        // shows all repositories again.
        QTest::mouseClick(section->pillsView()->pills().at(2), Qt::LeftButton);
        QCOMPARE(shownTitles(*section).size(), 1);
        section->hide();
        section->show();
        QVERIFY(!section->selectedRepo());
        QCOMPARE(shownTitles(*section).size(), 3);
        QVERIFY(section->pillsView()->pills().at(0)->isSelected());

        section->setFilterQuery("ete");
        QCOMPARE(shownTitles(*section), (QStringList{"Été release notes"}));
        section->setFilterQuery("zebra");
        QVERIFY(section->listView()->isHidden());
        QVERIFY(section->noMatchLabel()->isVisible());
        QCOMPARE(section->pillsView()->pills().at(1)->title(), QStringLiteral("APP 2"));

        // Everything planned: "No Issues".
        QList<PlanItem> today;
        for (const BacklogEntry& entry : section->data().allEntries) {
            PlanItem item;
            item.id = QUuid::createUuid();
            item.repoFullName = entry.repoFullName;
            item.issueNumber = entry.issue.number;
            today << item;
        }
        section->setTodayItems(today);
        QVERIFY(section->emptyState()->isVisible());
        QVERIFY(!section->noMatchLabel()->isVisible());
        QCOMPARE(section->pillsView()->pills().size(), 1);
    }

    void clicksSelectOpenAndAdd() {
        QSignalSpy select(section.get(), &PlanBacklogSection::selectRequested);
        QSignalSpy toggle(section.get(), &PlanBacklogSection::toggleExpandRequested);
        QSignalSpy add(section.get(), &PlanBacklogSection::addIssueRequested);
        BacklogListView* list = section->listView();
        const qint64 first = section->identifiers().at(0);

        // A double click opens and does not select.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCenter(list, 0));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QCOMPARE(toggle.size(), 1);
        QCOMPARE(toggle.first().first().toLongLong(), first);
        QVERIFY(select.isEmpty());
        // A single click selects once no second click follows.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCenter(list, 1));
        QTRY_COMPARE(select.size(), 1);
        QCOMPARE(select.first().first().toLongLong(), section->identifiers().at(1));
        // The dashed circle adds.
        const QRect circle =
            BacklogRowGeometry::of(list->visualRect(list->backlogModel()->index(2)), "x").addCircle;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, circle.center());
        QCOMPARE(add.size(), 1);
        QCOMPARE(add.first().at(0).value<GitHubIssue>().title, QStringLiteral("Crash on start"));
        QCOMPARE(add.first().at(1).toString(), QStringLiteral("octo/app"));
        QCOMPARE(select.size(), 1);

        // The plan's add request: a hidden issue adds nothing.
        section->setFilterQuery("login");
        QVERIFY(!section->addSelectedIssue(first));
        QVERIFY(section->addSelectedIssue(section->identifiers().at(0)));
        QCOMPARE(add.size(), 2);
    }

    void rowsDragAsBacklogPayloads() {
        BacklogListView* list = section->listView();
        const int row = list->backlogModel()->rowOfIssue(section->identifiers().at(1)); // octo/app#2
        // Drags the row from `from` and reports what the drag carries (none when none started).
        const auto dragFrom = [list](const QPoint& from) {
            std::optional<PlanDragItem> carried;
            const QList<QDrag*> earlier = qApp->findChildren<QDrag*>(Qt::FindDirectChildrenOnly);
            QTimer::singleShot(0, list, [list, &carried, earlier] {
                for (QDrag* drag : qApp->findChildren<QDrag*>(Qt::FindDirectChildrenOnly))
                    if (!earlier.contains(drag))
                        carried = PlanDragItem::fromMimeData(drag->mimeData());
                QDrag::cancel();
            });
            QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
            QTest::mouseMove(list->viewport(), from + QPoint(0, -30));
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, from + QPoint(0, -30));
            QCoreApplication::processEvents();
            return carried;
        };
        const auto item = dragFrom(rowCenter(list, row));
        QVERIFY(item);
        QCOMPARE(item->source, PlanDragItem::Source::backlog);
        QCOMPARE(item->itemID, QStringLiteral("octo/app#2"));
        QCOMPARE(item->issueNumber, 2);
        QCOMPARE(item->repoFullName, QStringLiteral("octo/app"));
        // The add circle is a button, not part of what drags.
        const QRect circle =
            BacklogRowGeometry::of(list->visualRect(list->backlogModel()->index(row)), "x").addCircle;
        QVERIFY(!dragFrom(circle.center()));
    }

    void contextMenuAddsOpensAndCopies() {
        BacklogListView* list = section->listView();
        QContextMenuEvent event(QContextMenuEvent::Mouse, rowCenter(list, 1),
                                list->viewport()->mapToGlobal(rowCenter(list, 1)));
        QApplication::sendEvent(list->viewport(), &event);
        auto* menu = section->findChild<QMenu*>();
        QVERIFY(menu);
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
        QCOMPARE(texts, (QStringList{"Add to Today's Focus", "—", "Open in GitHub", "Copy Issue Link",
                                     "Copy Description"}));
        QSignalSpy add(section.get(), &PlanBacklogSection::addIssueRequested);
        menu->actions().at(0)->trigger();
        QCOMPARE(add.size(), 1);
        menu->actions().at(3)->trigger();
        menu->actions().at(4)->trigger();
        QCOMPARE(copied,
                 (QStringList{f->server.url().toString() + "/octo/app/issues/2", "Body of Fix login"}));
        menu->close();
    }

    void cardsDroppedOnTheBacklogLeaveThePlan() {
        PlanItem achieved;
        achieved.id = QUuid::createUuid();
        achieved.repoFullName = "octo/app";
        achieved.issueNumber = 2;
        achieved.status = PlanItemStatus::achieved;
        section->setTodayItems({achieved});
        QCOMPARE(shownTitles(*section).size(), 2);
        QSignalSpy changed(section.get(), &PlanBacklogSection::todayItemsChangeRequested);
        const auto mime = PlanDragItem::forPlanItem(achieved).toMimeData();
        // Dropped on the header, above the list.
        QDragEnterEvent enter(QPoint(10, 5), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(section.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 5), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(section.get(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(changed.size(), 1);
        QVERIFY(changed.first().first().value<QList<PlanItem>>().isEmpty());
        QVERIFY(f->server.requests().isEmpty());
    }

    void openEditorSurvivesAPollAndTyping() {
        const qint64 id = section->identifiers().at(1); // "Fix login"
        section->setSelectedIssueID(id);
        section->setExpandedIssueID(id);
        BacklogExpandedRow* row = section->expandedRow();
        QVERIFY(row);
        QCOMPARE(row->titleField()->text(), QStringLiteral("Fix login"));
        QCOMPARE(row->geometry(),
                 section->listView()->visualRect(section->listView()->backlogModel()->index(1)));
        row->titleField()->setFocus();
        QTest::keyClicks(row->titleField(), " flow");

        // A poll that changes another issue lands while the user types.
        QSignalSpy reset(section->listView()->backlogModel(), &QAbstractItemModel::modelReset);
        QSignalSpy removed(section->listView()->backlogModel(), &QAbstractItemModel::rowsRemoved);
        QVERIFY(awaitTask(f->service.updateIssue("octo", "app", 1, QStringLiteral("Crash on first start"),
                                                 std::nullopt, std::nullopt, std::nullopt, false))
                    .ok());
        QVERIFY(awaitTask(f->service.fetchAll(repos)).ok());
        QCOMPARE(section->expandedRow(), row);
        QVERIFY(row->titleField()->hasFocus());
        QTest::keyClicks(row->titleField(), "s");
        QCOMPARE(row->titleField()->text(), QStringLiteral("Fix login flows"));
        QVERIFY(reset.isEmpty());
        QVERIFY(removed.isEmpty());
        QCOMPARE(shownTitles(*section).last(), QStringLiteral("Crash on first start"));

        // A slow poll may let the pause in typing save " flow" first; the last save holds it all
        // and no save sends anything but the title.
        const auto titlePatches = [&] { return f->server.requestsTo("PATCH", "/repos/octo/app/issues/2"); };
        QTRY_VERIFY(!titlePatches().isEmpty() &&
                    titlePatches().last().json() == QJsonObject({{"title", "Fix login flows"}}));
        for (const auto& patch : titlePatches())
            QCOMPARE(patch.json().keys(), QStringList{"title"});
        // The collapsed row shows the saved title from the cache.
        section->setExpandedIssueID(std::nullopt);
        QTRY_COMPARE(shownTitles(*section).at(1), QStringLiteral("Fix login flows"));
    }

    void pendingSaveOutlivesItsRow() {
        const qint64 id = section->identifiers().at(1);
        section->setExpandedIssueID(id);
        BacklogExpandedRow* row = section->expandedRow();
        QVERIFY(row);
        // Opening sent nothing.
        QTest::qWait(kSaveDelayMs * 2);
        QVERIFY(f->server.requests().isEmpty());
        row->editor()->notesField()->setFocus();
        QTest::keyClicks(row->editor()->notesField(), "Steps");
        // "Add to plan" right away: as in the plan screen, the issue is planned while the click is
        // still being handled, and the row leaves the backlog before its save fires.
        QSignalSpy add(section.get(), &PlanBacklogSection::addIssueRequested);
        connect(section.get(), &PlanBacklogSection::addIssueRequested, section.get(),
                [this](const GitHubIssue& issue, const QString& repo) {
                    PlanItem planned;
                    planned.id = QUuid::createUuid();
                    planned.repoFullName = repo;
                    planned.issueNumber = issue.number;
                    section->setTodayItems({planned});
                });
        QTest::mouseClick(row->editor()->button("Add to plan"), Qt::LeftButton);
        QCOMPARE(add.size(), 1);
        QVERIFY(!section->expandedRow());
        QTRY_COMPARE(f->server.requestsTo("PATCH", "/repos/octo/app/issues/2").size(), 1);
        QCOMPARE(f->server.requestsTo("PATCH", "/repos/octo/app/issues/2").first().json(),
                 (QJsonObject{{"body", "Body of Fix loginSteps"}}));
    }

private:
    std::unique_ptr<GitHubClientFixture> f;
    QList<MonitoredRepo> repos;
    std::unique_ptr<PlanBacklogSection> section;
    QStringList copied;
};

QUORVEL_TEST_MAIN(BacklogSectionTest)

} // namespace backlog_section_test

#include "test_backlog_section.moc"
