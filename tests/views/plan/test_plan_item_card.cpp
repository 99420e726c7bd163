// A plan item's card over the GitHub test server and a real plan: what it shows, its menu and
// copy actions, clicks, and its inline editor (the stored title follows the field, one request
// per pause, only the title while the issue is not cached, a save after the card has gone, the
// sync warning).
#include "support/SaveDelay.h"
#include "support/TestMain.h"
#include "views/plan/PlanLiveSessions.h"
#include "views/plan/PlanViewModel.h"
#include "views/plan/cards/InlineIssueEditor.h"
#include "views/plan/cards/IssueEditSession.h"
#include "views/plan/cards/PlanItemActionButton.h"
#include "views/plan/cards/PlanItemCard.h"

#include "app/MainMenuCommands.h"
#include "support/AwaitTask.h"
#include "support/GitHubClientFixture.h"
#include "system/Preferences.h"
#include "views/common/StatusCircle.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace plan_item_card_test {

using namespace quorvel;
using namespace quorvel::test;

struct Toasts : ToastTarget {
    QStringList shown;
    void showToast(const QString& message, GitToast::Style, double) override { shown << message; }
};

QStringList menuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
    return texts;
}

// The card of the plan's first item, counting the selects and opens it asks for.
struct CountingCard {
    PlanItemCard card;
    int selects = 0;
    int toggles = 0;
    CountingCard(const PlanViewServices& services, PlanViewModel* plan)
        : card(services, plan) {
        card.setItem(plan->todayItems().at(0));
        PlanCardActions actions;
        actions.onSelect = [this] { ++selects; };
        actions.onToggleExpand = [this] { ++toggles; };
        card.setActions(actions);
        card.setState({});
    }
};

class PlanItemCardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { IssueEditSession::setSaveDelayMsForTesting(kSaveDelayMs); }

    void init() {
        f = std::make_unique<GitHubClientFixture>();
        milestone = f->server.addMilestone("octo/app", "Sprint 4")["number"].toInteger();
        f->server.addIssue("octo/app", "Crash on start"); // #1
        QVERIFY(awaitTask(f->service.updateIssue("octo", "app", 1, std::nullopt, QStringLiteral("  Steps \n"),
                                                 std::nullopt, milestone, false))
                    .ok());
        f->server.addIssue("octo/app", "Not fetched"); // #2 stays out of the cache
        const QList<MonitoredRepo> repos{GitHubClientFixture::repo("octo", "app")};
        QVERIFY(awaitTask(f->service.fetchAll({GitHubClientFixture::repo("octo", "app")})).ok());
        f->server.addIssue("octo/app", "Added after the poll"); // #3
        prefs = std::make_unique<Preferences>(dir.filePath("prefs.json"));
        PlanViewModel::Options options;
        options.watchDayChanges = false;
        plan = std::make_unique<PlanViewModel>(prefs.get(), options);
        GitHubIssue one = f->service.issues().value("octo/app").last();
        plan->addIssue(one, "octo/app");
        GitHubIssue uncached;
        uncached.id = 99;
        uncached.number = 3;
        uncached.title = "Added after the poll";
        plan->addIssue(uncached, "octo/app");
        services.github = &f->service;
        services.toasts = &toasts;
        services.copyText = [this](const QString& text) { copied << text; };
        services.openUrl = [this](const QString& text) {
            opened << text;
            return true;
        };
        f->server.clearRequests();
    }

    void cleanup() {
        copied.clear();
        opened.clear();
        toasts.shown.clear();
    }

    void showsItemAndOffersItsMenu() {
        PlanItemCard card(services, plan.get());
        PlanItem item = plan->todayItems().at(0);
        card.setItem(item);
        PlanCardActions actions;
        int started = 0;
        actions.onStart = [&] { ++started; };
        actions.onRemove = [] {};
        actions.onCircleAction = [] {};
        actions.onCloseIssue = [] {};
        card.setActions(actions);
        card.setState({});
        card.resize(600, 60);
        card.show();
        QCOMPARE(card.milestoneTitle(), std::optional<QString>("Sprint 4"));
        QVERIFY(card.startButton()->isVisible());
        QTest::mouseClick(card.startButton(), Qt::LeftButton);
        QCOMPARE(started, 1);
        QMenu* menu = card.makeContextMenu();
        QCOMPARE(menuTexts(menu),
                 (QStringList{"Start Session", "Close Issue", "Remove from Today's Focus", "—",
                              "Open in GitHub", "Copy Issue Link", "Copy Description"}));
        delete menu;

        card.copyDescription();
        card.copyIssueLink();
        card.openInGitHub();
        const QString address = f->server.url().toString() + "/octo/app/issues/1";
        QCOMPARE(copied, (QStringList{"Steps", address}));
        QCOMPARE(toasts.shown, (QStringList{"Copied", "Copied"}));
        QCOMPARE(opened, QStringList{address});

        // Achieved: the count of its sessions, no start, only reopen in the menu.
        item.status = PlanItemStatus::achieved;
        item.linkedSessionIDs = {"a", "b"};
        card.setItem(item);
        PlanCardActions achieved;
        achieved.onReopenIssue = [] {};
        achieved.onCircleAction = [] {};
        card.setActions(achieved);
        QVERIFY(!card.startButton()->isVisible());
        QCOMPARE(card.trailingText(), QStringLiteral("2 sessions"));
        QCOMPARE(card.statusCircle()->accessibleName(), QStringLiteral("Reopen issue"));
        menu = card.makeContextMenu();
        QCOMPARE(menuTexts(menu).first(), QStringLiteral("Reopen Issue"));
        QCOMPARE(menuTexts(menu).size(), 5);
        delete menu;

        // An issue in neither cache: nothing to copy, the address still works.
        card.setItem(plan->todayItems().at(1));
        copied.clear();
        card.copyDescription();
        QVERIFY(copied.isEmpty());
        QCOMPARE(card.milestoneTitle(), std::nullopt);
    }

    void inProgressShowsItsSessions() {
        AgentSession waiting;
        waiting.id = "s-1";
        waiting.state = SessionState::waitingForInput;
        Project project;
        project.id = "p";
        project.sessions = {waiting};
        PlanLiveSessions live([project] { return QList<Project>{project}; });
        PlanViewServices withSessions = services;
        withSessions.liveSessions = &live;
        PlanItemCard card(withSessions, plan.get());
        PlanItem item = plan->todayItems().at(0);
        item.status = PlanItemStatus::inProgress;
        card.setItem(item);
        card.setActions({});
        card.setState({});
        QCOMPARE(card.trailingText(), QStringLiteral("In progress"));
        item.linkedSessionIDs = {"s-1"};
        card.setItem(item);
        QCOMPARE(card.trailingText(), QStringLiteral("Waiting"));
        QCOMPARE(card.statusCircle()->accessibleName(), QStringLiteral("Close issue"));
    }

    void clicksSelectAndOpen() {
        CountingCard counting(services, plan.get());
        PlanItemCard& card = counting.card;
        const int& selects = counting.selects;
        const int& toggles = counting.toggles;
        card.resize(600, 60);
        card.show();
        QTest::mouseDClick(&card, Qt::LeftButton, {}, QPoint(300, 20));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QCOMPARE(toggles, 1);
        QCOMPARE(selects, 0);
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(300, 20));
        QTRY_COMPARE(selects, 1);
        // Open, clicks do nothing.
        card.setState({false, true, false, true});
        QTest::mouseDClick(&card, Qt::LeftButton, {}, QPoint(300, 10));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QCOMPARE(toggles, 1);
        QCOMPARE(selects, 1);
    }

    void screenReadersPressAndExpandTheCard() {
        CountingCard counting(services, plan.get());
        PlanItemCard& card = counting.card;
        const int& selects = counting.selects;
        const int& toggles = counting.toggles;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&card);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Crash on start"));
        QAccessibleActionInterface* act = accessible->actionInterface();
        QVERIFY(act);
        QVERIFY(act->actionNames().contains("Expand"));
        QVERIFY(act->actionNames().contains(QAccessibleActionInterface::pressAction()));
        act->doAction("Expand");
        act->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(toggles, 1);
        QCOMPARE(selects, 1);
        // Open, "Expand" still closes it; a press selects only a closed card.
        card.setState({false, true, false, true});
        act->doAction("Expand");
        act->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(toggles, 2);
        QCOMPARE(selects, 1);
    }

    void editorWritesTheTitleAndOnlyWhatChanged() {
        auto* card = new PlanItemCard(services, plan.get());
        const QUuid id = plan->todayItems().at(0).id;
        card->setItem(plan->todayItems().at(0));
        card->setActions({});
        card->setState({false, false, false, true});
        card->resize(600, 300);
        card->show();
        QVERIFY(card->editor());
        QCOMPARE(card->titleField()->text(), QStringLiteral("Crash on start"));
        QCOMPARE(card->editor()->notesField()->toPlainText(), QStringLiteral("  Steps \n"));
        QCOMPARE(card->editor()->shownMilestoneTitle(), std::optional<QString>("Sprint 4"));
        // Opening sends nothing.
        QTest::qWait(kSaveDelayMs * 2);
        QVERIFY(f->server.requests().isEmpty());

        card->titleField()->setFocus();
        card->titleField()->end(false);
        QTest::keyClicks(card->titleField(), " now");
        QCOMPARE(plan->todayItem(id)->issueTitle, QStringLiteral("Crash on start now"));
        QTRY_COMPARE(f->server.requestsTo("PATCH", "/repos/octo/app/issues/1").size(), 1);
        QCOMPARE(f->server.requestsTo("PATCH", "/repos/octo/app/issues/1").first().json(),
                 (QJsonObject{{"title", "Crash on start now"}}));

        // Cleared notes, then the card goes before the pause is over: "" still reaches GitHub.
        card->editor()->notesField()->setFocus();
        card->editor()->notesField()->selectAll();
        QTest::keyClick(card->editor()->notesField(), Qt::Key_Delete);
        delete card;
        QTRY_COMPARE(f->server.requestsTo("PATCH", "/repos/octo/app/issues/1").size(), 2);
        QCOMPARE(f->server.requestsTo("PATCH", "/repos/octo/app/issues/1").last().json(),
                 (QJsonObject{{"body", ""}}));
    }

    void escapeLeavesTheFieldThenClosesTheCard() {
        PlanItemCard card(services, plan.get());
        card.setItem(plan->todayItems().at(0));
        PlanCardActions actions;
        // As the plan does: the toggle closes the card at once, from inside the key press.
        actions.onToggleExpand = [&card] { card.setState({}); };
        card.setActions(actions);
        card.setState({false, false, false, true});
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QPointer<InlineIssueEditor> editor(card.editor());
        editor->notesField()->setFocus();
        QTest::keyClick(editor->notesField(), Qt::Key_Escape);
        QVERIFY(!editor->notesField()->hasFocus());
        QVERIFY(card.editor());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!card.editor());
        QTRY_VERIFY(!editor);
        QVERIFY(card.textArea()->isVisible());
    }

    void uncachedIssueEditsOnlyTheTitle() {
        PlanItemCard card(services, plan.get());
        card.setItem(plan->todayItems().at(1));
        // As its section does: the card is given the item again when the stored title follows.
        connect(plan.get(), &PlanViewModel::plansChanged, &card,
                [&] { card.setItem(plan->todayItems().at(1)); });
        card.setActions({});
        card.setState({false, false, false, true});
        card.resize(600, 300);
        card.show();
        QVERIFY(card.editor()->notesField()->isReadOnly());
        QVERIFY(!card.editor()->button("Set labels")->isEnabled());
        QVERIFY(!card.editor()->button("Set milestone")->isEnabled());
        card.titleField()->setFocus();
        QTest::keyClicks(card.titleField(), "!");
        QTRY_COMPARE(f->server.requestsTo("PATCH", "/repos/octo/app/issues/3").size(), 1);
        QCOMPARE(f->server.requestsTo("PATCH", "/repos/octo/app/issues/3").first().json(),
                 (QJsonObject{{"title", "Added after the poll!"}}));
    }

    void failedSaveShowsTheWarning() {
        PlanItemCard card(services, plan.get());
        card.setItem(plan->todayItems().at(0));
        card.setActions({});
        card.setState({false, false, false, true});
        card.show();
        f->server.overrideReply("PATCH", "/repos/octo/app/issues/1", CannedReply::empty(500), 1);
        card.editor()->notesField()->setFocus();
        QTest::keyClicks(card.editor()->notesField(), "x");
        QTRY_VERIFY(card.editor()->isWarningShown());
        QTest::keyClicks(card.editor()->notesField(), "y");
        QTRY_VERIFY(!card.editor()->isWarningShown());
    }

private:
    std::unique_ptr<GitHubClientFixture> f;
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<PlanViewModel> plan;
    PlanViewServices services;
    Toasts toasts;
    QStringList copied;
    QStringList opened;
    qint64 milestone = 0;
};

QUORVEL_TEST_MAIN(PlanItemCardTest)

} // namespace plan_item_card_test

#include "test_plan_item_card.moc"
