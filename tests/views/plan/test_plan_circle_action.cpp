// The plan's close and reopen against the GitHub test server: what is sent, what the plan
// becomes, failures, and a poll that was on its way while the user reopened.
#include "github/GitHubService.h"
#include "support/AwaitTask.h"
#include "support/GitHubClientFixture.h"
#include "support/TestMain.h"
#include "system/Preferences.h"
#include "views/plan/PlanViewModel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace plan_circle_action_test {

using namespace quorvel;
using namespace quorvel::test;

GitHubIssue cachedIssue(const GitHubService& service, qint64 number) {
    for (const GitHubIssue& issue : service.issues().value(QStringLiteral("octo/app")))
        if (issue.number == number)
            return issue;
    return {};
}

class PlanCircleActionTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    std::unique_ptr<PlanViewModel> makePlan(Preferences* prefs) {
        PlanViewModel::Options options;
        options.watchDayChanges = false;
        return std::make_unique<PlanViewModel>(prefs, options);
    }

private slots:
    void closeThenReopen() {
        GitHubClientFixture f;
        const qint64 number = f.server.addIssue(QStringLiteral("octo/app"), QStringLiteral("Fix it"))
                                  .value(QStringLiteral("number"))
                                  .toInteger();
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        Preferences prefs(m_dir.filePath(QStringLiteral("close.json")));
        auto plan = makePlan(&prefs);
        plan->addIssue(cachedIssue(f.service, number), QStringLiteral("octo/app"));
        PlanItem item = plan->todayItems().first();
        plan->markInProgress(item.id, QStringLiteral("s1"));
        item = *plan->todayItem(item.id);

        QSignalSpy loading(plan.get(), &PlanViewModel::circleLoadingItemIDsChanged);
        QVERIFY(awaitTask(plan->performCircleAction(item, &f.service)).ok());
        const auto patches =
            f.server.requestsTo("PATCH", QStringLiteral("/repos/octo/app/issues/%1").arg(number).toUtf8());
        QCOMPARE(patches.size(), 1);
        QCOMPARE(patches.first().json(), (QJsonObject{{QStringLiteral("state"), QStringLiteral("closed")}}));
        QCOMPARE(plan->todayItem(item.id)->status, PlanItemStatus::achieved);
        QCOMPARE(loading.count(), 2);
        QVERIFY(plan->circleLoadingItemIDs().isEmpty());
        // The reconciliation that follows finds it achieved already and keeps it (it has a session).
        plan->syncWithClosedIssues(f.service.closedIssues());
        QCOMPARE(plan->todayItem(item.id)->status, PlanItemStatus::achieved);

        // From "Achieved today": reopened and focused again, and the closed list no longer says
        // otherwise.
        QVERIFY(awaitTask(plan->performCircleAction(*plan->todayItem(item.id), &f.service)).ok());
        QCOMPARE(
            f.server.requestsTo("PATCH", QStringLiteral("/repos/octo/app/issues/%1").arg(number).toUtf8())
                .last()
                .json()
                .value(QStringLiteral("state"))
                .toString(),
            QStringLiteral("open"));
        QCOMPARE(plan->todayItem(item.id)->status, PlanItemStatus::focused);
        QVERIFY(!plan->todayItem(item.id)->achievedAt);
        plan->syncWithClosedIssues(f.service.closedIssues());
        QCOMPARE(plan->todayItem(item.id)->status, PlanItemStatus::focused);
        QVERIFY(!plan->circleErrorMessage());
    }

    void anIssueClosedTodayStaysAchievedWithoutASession() {
        GitHubClientFixture f;
        f.server.useWallClock();
        const qint64 number = f.server.addIssue(QStringLiteral("octo/app"), QStringLiteral("Tidy up"))
                                  .value(QStringLiteral("number"))
                                  .toInteger();
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        Preferences prefs(m_dir.filePath(QStringLiteral("today.json")));
        auto plan = makePlan(&prefs);
        plan->addIssue(cachedIssue(f.service, number), QStringLiteral("octo/app"));
        const PlanItem item = plan->todayItems().first();
        QVERIFY(awaitTask(plan->performCircleAction(item, &f.service)).ok());
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        // Closed now by the server's clock: the reconciliation keeps it in "Achieved today".
        plan->syncWithClosedIssues(f.service.closedIssues());
        QVERIFY(plan->todayItem(item.id));
        QCOMPARE(plan->todayItem(item.id)->status, PlanItemStatus::achieved);
    }

    void aPollFetchedBeforeAReopenDoesNotUndoIt() {
        GitHubClientFixture f;
        const qint64 number =
            f.server.addIssue(QStringLiteral("octo/app"), QStringLiteral("Done"), QStringLiteral("closed"))
                .value(QStringLiteral("number"))
                .toInteger();
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        Preferences prefs(m_dir.filePath(QStringLiteral("poll.json")));
        auto plan = makePlan(&prefs);
        GitHubIssue closed = f.service.closedIssues().value(QStringLiteral("octo/app")).first();
        plan->addIssue(closed, QStringLiteral("octo/app"));
        const QUuid id = plan->todayItems().first().id;
        plan->markAchieved(id);
        plan->selectItem(id, PlanSection::achieved);

        // A poll goes out and its list replies are held; the user reopens meanwhile.
        f.server.holdReplies("GET", "/repos/octo/app/issues");
        auto poll = f.service.fetchAll(kAppRepos);
        QTRY_VERIFY(f.server.heldCount() > 0);
        QVERIFY(awaitTask(plan->performCircleAction(*plan->todayItem(id), &f.service)).ok());
        QCOMPARE(plan->todayItem(id)->status, PlanItemStatus::focused);
        f.server.releaseHeld();
        QVERIFY(awaitTask(std::move(poll)).ok());
        plan->syncWithClosedIssues(f.service.closedIssues());
        QCOMPARE(plan->todayItem(id)->status, PlanItemStatus::focused);
        QCOMPARE(plan->selectedItemID(), id);
        Q_UNUSED(number);
    }

    void failuresAreReportedEveryTime() {
        GitHubClientFixture f;
        const qint64 number = f.server.addIssue(QStringLiteral("octo/app"), QStringLiteral("Stuck"))
                                  .value(QStringLiteral("number"))
                                  .toInteger();
        QVERIFY(awaitTask(f.service.fetchAll(kAppRepos)).ok());
        f.server.overrideReply(
            "PATCH", QStringLiteral("/repos/octo/app/issues/%1").arg(number).toUtf8(),
            CannedReply::json(500, QJsonObject{{QStringLiteral("message"), QStringLiteral("boom")}}));
        Preferences prefs(m_dir.filePath(QStringLiteral("fail.json")));
        auto plan = makePlan(&prefs);
        plan->addIssue(cachedIssue(f.service, number), QStringLiteral("octo/app"));
        const PlanItem item = plan->todayItems().first();
        QSignalSpy failed(plan.get(), &PlanViewModel::circleActionFailed);
        QVERIFY(awaitTask(plan->closeIssue(item, &f.service)).ok());
        QVERIFY(awaitTask(plan->performCircleAction(item, &f.service)).ok());
        // The same text twice still reports twice.
        QCOMPARE(failed.count(), 2);
        QVERIFY(plan->circleErrorMessage().has_value());
        QVERIFY(plan->circleErrorMessage()->contains(QStringLiteral("500")));
        QCOMPARE(plan->todayItem(item.id)->status, PlanItemStatus::focused);
        QVERIFY(plan->circleLoadingItemIDs().isEmpty());
    }

    void repositoryNamesThatDoNotSplitInTwoSendNothing() {
        GitHubClientFixture f;
        const qint64 number = f.server.addIssue(QStringLiteral("octo/app"), QStringLiteral("Slashes"))
                                  .value(QStringLiteral("number"))
                                  .toInteger();
        Preferences prefs(m_dir.filePath(QStringLiteral("split.json")));
        auto plan = makePlan(&prefs);
        PlanItem odd;
        odd.id = QUuid::createUuid();
        odd.issueNumber = number;
        odd.repoFullName = QStringLiteral("octo//app/");
        odd.issueTitle = QStringLiteral("Slashes");
        odd.addedAt = QDateTime::currentDateTime();
        PlanItem three = odd;
        three.id = QUuid::createUuid();
        three.repoFullName = QStringLiteral("octo/app/extra");
        plan->setTodayItems({odd, three});
        QVERIFY(awaitTask(plan->performCircleAction(three, &f.service)).ok());
        QVERIFY(f.server.requestsTo("PATCH", QStringLiteral("/repos/octo/app/issues/%1").arg(number).toUtf8())
                    .isEmpty());
        QVERIFY(!plan->circleErrorMessage());
        QVERIFY(awaitTask(plan->performCircleAction(odd, &f.service)).ok());
        QCOMPARE(
            f.server.requestsTo("PATCH", QStringLiteral("/repos/octo/app/issues/%1").arg(number).toUtf8())
                .size(),
            1);
        QCOMPARE(plan->todayItem(odd.id)->status, PlanItemStatus::achieved);
    }
};

QUORVEL_TEST_GUILESS_MAIN(PlanCircleActionTest)

} // namespace plan_circle_action_test

#include "test_plan_circle_action.moc"
