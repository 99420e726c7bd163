#include "app/MainMenuCommands.h"
#include "support/TestMain.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QtTest>

namespace main_menu_commands_test {

using namespace quorvel;

// Today's plan as the plan screen keeps it: ordered items, a keyboard selection and the requests
// the screen answers; moving follows the plan's rule (only among unfinished items).
class TodayPlan : public PlanCommandTarget {
public:
    QList<PlanItem> items;
    std::optional<QUuid> selected;
    std::optional<PlanSection> section;
    std::optional<qint64> backlogIssue;
    std::optional<qint64> backlogRequest;
    std::optional<QUuid> circleRequest;
    int stores = 0;

    std::optional<QUuid> selectedItemID() const override { return selected; }
    std::optional<PlanSection> selectedSection() const override { return section; }
    std::optional<qint64> selectedBacklogIssueID() const override { return backlogIssue; }
    QList<PlanItem> todayItems() const override { return items; }
    void setTodayItems(const QList<PlanItem>& list) override {
        items = list;
        ++stores;
    }
    void moveItem(const QUuid& id, int offset) override {
        QList<int> open;
        for (int i = 0; i < items.size(); ++i)
            if (items[i].status != PlanItemStatus::achieved)
                open << i;
        const int at = int(std::find_if(open.begin(), open.end(), [&](int i) { return items[i].id == id; }) -
                           open.begin());
        if (at >= open.size() || at + offset < 0 || at + offset >= open.size())
            return;
        items.swapItemsAt(open[at], open[at + offset]);
        setTodayItems(items);
    }
    void setBacklogAddSelectedIssueID(std::optional<qint64> n) override { backlogRequest = n; }
    void setCircleActionRequestedForID(std::optional<QUuid> id) override { circleRequest = id; }
};

class Toasts : public ToastTarget {
public:
    QList<std::tuple<QString, GitToast::Style, double>> shown;
    void showToast(const QString& m, GitToast::Style s, double d) override { shown.append({m, s, d}); }
};

PlanItem item(qint64 number, PlanItemStatus status, const QString& repo = QStringLiteral("owner/repo")) {
    PlanItem i;
    i.id = QUuid::createUuid();
    i.issueNumber = number;
    i.repoFullName = repo;
    i.status = status;
    return i;
}

class UrlSink : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void handle(const QUrl& url) { urls << url; }
};

class MainMenuCommandsTest : public QObject {
    Q_OBJECT

    const QList<MenuCommand> kAll = {MenuCommand::plan,
                                     MenuCommand::sessions,
                                     MenuCommand::newItem,
                                     MenuCommand::advanceItem,
                                     MenuCommand::moveItemUp,
                                     MenuCommand::moveItemDown,
                                     MenuCommand::removeFromFocus,
                                     MenuCommand::openInGitHub,
                                     MenuCommand::copyIssueLink};

    QList<MenuCommand> enabled(const FocusedValues& values) {
        QList<MenuCommand> result;
        for (MenuCommand c : kAll)
            if (isCommandEnabled(c, values))
                result << c;
        return result;
    }

private slots:
    void enabledStatesFollowTheFocusedWindow() {
        // No board window in front: nothing.
        QVERIFY(enabled(FocusedValues{}).isEmpty());

        BoardMode mode = BoardMode::sessions;
        FocusedValues sessions;
        sessions.boardMode = BoardModeBinding{[&] { return mode; }, [&](BoardMode m) { mode = m; }};
        QCOMPARE(enabled(sessions),
                 (QList<MenuCommand>{MenuCommand::plan, MenuCommand::sessions, MenuCommand::newItem}));

        TodayPlan plan;
        FocusedValues planMode = sessions;
        planMode.planViewModel = &plan;
        plan.section = PlanSection::backlog;
        plan.backlogIssue = 12;
        QCOMPARE(enabled(planMode), (QList<MenuCommand>{MenuCommand::plan, MenuCommand::sessions,
                                                        MenuCommand::newItem, MenuCommand::advanceItem}));
        plan.backlogIssue.reset();
        QCOMPARE(enabled(planMode).size(), 3);
        plan.selected = QUuid::createUuid(); // not among today's items: still enabled
        QCOMPARE(enabled(planMode), kAll);
    }

    void newRunsTheModesAction() {
        BoardMode mode = BoardMode::plan;
        int issues = 0;
        int sessions = 0;
        FocusedValues values;
        values.boardMode = BoardModeBinding{[&] { return mode; }, [&](BoardMode m) { mode = m; }};
        values.createIssueAction = [&] { ++issues; };
        values.newSessionAction = [&] { ++sessions; };
        performCommand(MenuCommand::newItem, values, {});
        QCOMPARE(issues, 1);
        performCommand(MenuCommand::sessions, values, {});
        QCOMPARE(mode, BoardMode::sessions);
        performCommand(MenuCommand::newItem, values, {});
        QCOMPARE(sessions, 1);
        QCOMPARE(issues, 1);
    }

    void advancePostsTheRightRequest() {
        TodayPlan plan;
        const PlanItem a = item(1, PlanItemStatus::focused);
        plan.items = {a};
        FocusedValues values;
        values.planViewModel = &plan;
        plan.section = PlanSection::backlog;
        plan.backlogIssue = 77;
        plan.selected = a.id;
        performCommand(MenuCommand::advanceItem, values, {});
        QCOMPARE(plan.backlogRequest, 77);
        QVERIFY(!plan.circleRequest);
        plan.section = PlanSection::active;
        performCommand(MenuCommand::advanceItem, values, {});
        QCOMPARE(plan.circleRequest, a.id);
    }

    void moveAndRemoveTouchOnlyWhatTheyMay() {
        TodayPlan plan;
        const PlanItem a = item(1, PlanItemStatus::focused);
        const PlanItem b = item(2, PlanItemStatus::inProgress);
        const PlanItem done = item(3, PlanItemStatus::achieved);
        plan.items = {a, done, b};
        FocusedValues values;
        values.planViewModel = &plan;

        plan.selected = a.id;
        performCommand(MenuCommand::moveItemUp, values, {}); // first unfinished: nothing
        QCOMPARE(plan.stores, 0);
        performCommand(MenuCommand::moveItemDown, values, {});
        QCOMPARE(plan.items, (QList<PlanItem>{b, done, a}));

        plan.selected = b.id; // in progress: not removed
        performCommand(MenuCommand::removeFromFocus, values, {});
        QCOMPARE(plan.items.size(), 3);
        plan.selected = a.id;
        performCommand(MenuCommand::removeFromFocus, values, {});
        QCOMPARE(plan.items, (QList<PlanItem>{b, done}));
        QCOMPARE(plan.selected, a.id); // the selection stays, naming nothing now
        const int stores = plan.stores;
        performCommand(MenuCommand::removeFromFocus, values, {});
        QCOMPARE(plan.stores, stores);
    }

    void openAndCopyUseTheIssueAddress() {
        TodayPlan plan;
        const PlanItem a = item(42, PlanItemStatus::focused);
        plan.items = {a};
        plan.selected = a.id;
        Toasts toasts;
        FocusedValues values;
        values.planViewModel = &plan;
        values.toasts = &toasts;

        UrlSink sink;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "handle");
        performCommand(MenuCommand::openInGitHub, values, MenuEnvironment::desktop());
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(sink.urls, (QList<QUrl>{QUrl(QStringLiteral("https://github.com/owner/repo/issues/42"))}));

        performCommand(MenuCommand::copyIssueLink, values, MenuEnvironment::desktop());
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("https://github.com/owner/repo/issues/42"));
        QCOMPARE(toasts.shown.size(), 1);
        QCOMPARE(std::get<0>(toasts.shown.first()), QStringLiteral("Copied"));
        QCOMPARE(std::get<1>(toasts.shown.first()), GitToast::Style::success);
        QCOMPARE(std::get<2>(toasts.shown.first()), 2.5);

        // Without a toast target the copy still happens, silently.
        QGuiApplication::clipboard()->clear();
        values.toasts = nullptr;
        performCommand(MenuCommand::copyIssueLink, values, MenuEnvironment::desktop());
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("https://github.com/owner/repo/issues/42"));
    }

    void theMenusHaveTheirItemsInOrder() {
        QStringList titles;
        for (const MenuItemSpec& item : boardMenuItems())
            titles << item.menuTitle + QLatin1Char('/') + item.title + (item.separatorBefore ? "|" : "");
        QCOMPARE(titles, (QStringList{"View/Plan", "View/Sessions", "File/New…", "Plan/Advance Item",
                                      "Plan/Move Item Up|", "Plan/Move Item Down", "Plan/Remove from Focus|",
                                      "Plan/Open in GitHub|", "Plan/Copy Issue Link"}));
    }
};

QUORVEL_TEST_MAIN(MainMenuCommandsTest)

} // namespace main_menu_commands_test

#include "test_main_menu_commands.moc"
