// The board's plan pass over a fake HOME: after a monitor refresh or a change of the plan, an agent
// session whose title mentions "#n" is linked to today's item n, which is then in progress.
#include "app/MenuBarViewModel.h"
#include "app/QuorvelApp.h"
#include "github/GitHubService.h"
#include "sessions/SessionMonitor.h"
#include "support/AgentHomeBuilder.h"
#include "support/GitHubTestServer.h"
#include "support/TempGitRepo.h"
#include "system/HomeDirectory.h"
#include "views/plan/PlanViewModel.h"
#include "views/scenes/ApplicationScenes.h"
#include "views/scenes/PlanWiring.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

class PlanSessionLinksTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    GitHubTestServer m_server;

private slots:
    void aSessionMentioningTheIssueIsLinkedAfterARefresh() {
        TempGitRepo repo;
        AgentHomeBuilder home(homeDirectory());
        const QString sessionID = QStringLiteral("5e551011-aaaa-bbbb-cccc-000000000007");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        home.addPrompt(sessionID, repo.path(), QStringLiteral("#7 make the cart total right"),
                       now.addSecs(-30));
        home.writeTranscript(sessionID, repo.path(),
                             {AgentHomeBuilder::userLine(QStringLiteral("#7 make the cart total right")),
                              AgentHomeBuilder::assistantLine(QStringLiteral("On it."))});

        QString error;
        auto app = QuorvelApp::create(&error, m_dir.filePath(QStringLiteral("store.sqlite")));
        QVERIFY2(app, qPrintable(error));
        const GitHubEndpoints endpoints{m_server.url(), m_server.url()};
        app->coordinator()->gitHubService()->setEndpoints(endpoints);
        auto scenes = std::make_unique<ApplicationScenes>(app.get());
        PlanViewModel* plan = boardPlan(scenes->boardWindow());
        QVERIFY(plan);
        GitHubIssue issue;
        issue.id = 700;
        issue.number = 7;
        issue.title = QStringLiteral("Cart total");
        plan->addIssue(issue, QStringLiteral("octo/app"));
        GitHubIssue other = issue;
        other.id = 800;
        other.number = 8;
        plan->addIssue(other, QStringLiteral("octo/app"));

        // The project has no linked repository: item 7 of any repository is the one.
        QTRY_VERIFY_WITH_TIMEOUT(plan->todayItems().at(0).status == PlanItemStatus::inProgress, 20000);
        QCOMPARE(plan->todayItems().at(0).linkedSessionIDs, QSet<QString>{sessionID});
        QCOMPARE(plan->todayItems().at(1).status, PlanItemStatus::focused);
        QVERIFY(plan->todayItems().at(1).linkedSessionIDs.isEmpty());
        scenes.reset();
    }

    // The session is read and left unchanged; the issue is planned afterwards: planning it links it.
    void anIssuePlannedAfterItsSessionIsLinkedAtOnce() {
        TempGitRepo repo;
        AgentHomeBuilder home(homeDirectory());
        const QString sessionID = QStringLiteral("5e551011-aaaa-bbbb-cccc-000000000012");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        home.addPrompt(sessionID, repo.path(), QStringLiteral("Fix #12 the header"), now.addSecs(-30));
        home.writeTranscript(sessionID, repo.path(),
                             {AgentHomeBuilder::userLine(QStringLiteral("Fix #12 the header")),
                              AgentHomeBuilder::assistantLine(QStringLiteral("On it."))});

        QString error;
        auto app = QuorvelApp::create(&error, m_dir.filePath(QStringLiteral("store-12.sqlite")));
        QVERIFY2(app, qPrintable(error));
        const GitHubEndpoints endpoints{m_server.url(), m_server.url()};
        app->coordinator()->gitHubService()->setEndpoints(endpoints);
        auto scenes = std::make_unique<ApplicationScenes>(app.get());
        PlanViewModel* plan = boardPlan(scenes->boardWindow());
        QVERIFY(plan);
        SessionMonitor* monitor = app->coordinator()->sessionMonitor();
        auto hasSession = [&] {
            for (const Project& project : monitor->projects())
                for (const AgentSession& session : project.sessions)
                    if (session.id == sessionID)
                        return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(hasSession(), 20000);

        QSignalSpy refreshes(monitor, &SessionMonitor::projectsChanged);
        GitHubIssue issue;
        issue.id = 1200;
        issue.number = 12;
        issue.title = QStringLiteral("Header");
        plan->addIssue(issue, QStringLiteral("octo/app"));
        const auto twelve = [plan] {
            for (const PlanItem& item : plan->todayItems())
                if (item.issueNumber == 12)
                    return item;
            return PlanItem();
        };
        QTRY_COMPARE(twelve().status, PlanItemStatus::inProgress);
        QCOMPARE(twelve().linkedSessionIDs, QSet<QString>{sessionID});
        // The monitor had nothing new to say: the plan's own change ran the pass.
        QCOMPARE(refreshes.count(), 0);
        scenes.reset();
    }
};

QTEST_MAIN(PlanSessionLinksTest)
#include "test_plan_session_links.moc"
