// The board's plan pass over a fake HOME: after a monitor refresh or a change of the plan, an agent
// session whose title mentions "#n" is linked to today's item n of the session's repository,
// which is then in progress; never to the item n of another repository.
#include "app/MenuBarViewModel.h"
#include "app/QuorvelApp.h"
#include "github/GitHubService.h"
#include "sessions/SessionMonitor.h"
#include "support/AgentHomeBuilder.h"
#include "support/GitHubTestServer.h"
#include "support/TempGitRepo.h"
#include "support/TestMain.h"
#include "system/HomeDirectory.h"
#include "views/plan/PlanViewModel.h"
#include "views/scenes/ApplicationScenes.h"
#include "views/scenes/PlanWiring.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace plan_session_links_test {

using namespace quorvel;
using namespace quorvel::test;

// A git folder of the GitHub repository octo/app with one agent session in it whose first prompt
// is `prompt`, and the app with its board over that HOME (the repository is found from the
// folder's remote).
struct SessionScene {
    TempGitRepo repo;
    std::unique_ptr<QuorvelApp> app;
    std::unique_ptr<ApplicationScenes> scenes;
    PlanViewModel* plan = nullptr;

    static void addSession(const TempGitRepo& folder, const QString& sessionID, const QString& prompt) {
        AgentHomeBuilder home(homeDirectory());
        home.addPrompt(sessionID, folder.path(), prompt, QDateTime::currentDateTimeUtc().addSecs(-30));
        home.writeTranscript(
            sessionID, folder.path(),
            {AgentHomeBuilder::userLine(prompt), AgentHomeBuilder::assistantLine(QStringLiteral("On it."))});
    }

    // False, with the reason in `error`, when the app could not start.
    bool start(const QString& sessionID, const QString& prompt, const QString& storePath, const QUrl& server,
               QString* error) {
        repo.git({"remote", "set-url", "origin", "https://github.com/octo/app.git"});
        addSession(repo, sessionID, prompt);
        app = QuorvelApp::create(error, storePath);
        if (!app)
            return false;
        app->coordinator()->gitHubService()->setEndpoints(GitHubEndpoints{server, server});
        scenes = std::make_unique<ApplicationScenes>(app.get());
        plan = boardPlan(scenes->boardWindow());
        return plan != nullptr;
    }

    void addIssue(qint64 id, int number, const QString& title,
                  const QString& repository = QStringLiteral("octo/app")) {
        GitHubIssue issue;
        issue.id = id;
        issue.number = number;
        issue.title = title;
        plan->addIssue(issue, repository);
    }
    PlanItem item(int number, const QString& repository) const {
        for (const PlanItem& item : plan->todayItems())
            if (item.issueNumber == number && item.repoFullName == repository)
                return item;
        return PlanItem();
    }
};

class PlanSessionLinksTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    GitHubTestServer m_server;

private slots:
    void aSessionMentioningTheIssueIsLinkedAfterARefresh() {
        const QString sessionID = QStringLiteral("5e551011-aaaa-bbbb-cccc-000000000007");
        SessionScene scene;
        QString error;
        QVERIFY2(scene.start(sessionID, QStringLiteral("#7 make the cart total right"),
                             m_dir.filePath(QStringLiteral("store.sqlite")), m_server.url(), &error),
                 qPrintable(error));
        PlanViewModel* plan = scene.plan;
        scene.addIssue(700, 7, QStringLiteral("Cart total"));
        scene.addIssue(800, 8, QStringLiteral("Cart total"));

        QTRY_VERIFY_WITH_TIMEOUT(plan->todayItems().at(0).status == PlanItemStatus::inProgress, 20000);
        QCOMPARE(plan->todayItems().at(0).linkedSessionIDs, QSet<QString>{sessionID});
        QCOMPARE(plan->todayItems().at(1).status, PlanItemStatus::focused);
        QVERIFY(plan->todayItems().at(1).linkedSessionIDs.isEmpty());
    }

    // At start the monitor's first refresh may come before the projects' repositories are known:
    // a storefront session "Fix #3" must not take payments-api #3, planned before the start.
    void atStartASessionLinksOnlyToItsOwnRepositorysItem() {
        const QString sessionID = QStringLiteral("5e551011-aaaa-bbbb-cccc-000000000003");
        SessionScene scene;
        TempGitRepo payments;
        payments.git({"remote", "set-url", "origin", "https://github.com/acme/payments-api.git"});
        SessionScene::addSession(payments, QStringLiteral("5e551011-aaaa-bbbb-cccc-0000000000aa"),
                                 QStringLiteral("Tidy the README"));
        QString error;
        QVERIFY2(scene.start(sessionID, QStringLiteral("Fix #3 the checkout button"),
                             m_dir.filePath(QStringLiteral("store-3.sqlite")), m_server.url(), &error),
                 qPrintable(error));
        PlanViewModel* plan = scene.plan;
        // Planned before the app has started anything.
        const QString paymentsRepo = QStringLiteral("acme/payments-api");
        scene.addIssue(300, 3, QStringLiteral("Refunds"), paymentsRepo);
        // Watched at every change, so a link made and dropped later would not go unseen.
        bool everLinked = false;
        QObject::connect(plan, &PlanViewModel::plansChanged, plan, [&] {
            everLinked = everLinked || !scene.item(3, paymentsRepo).linkedSessionIDs.isEmpty();
        });
        MenuBarViewModel* coordinator = scene.app->coordinator();
        QTRY_VERIFY_WITH_TIMEOUT(coordinator->linker()->repositoriesKnown() &&
                                     coordinator->linker()->repoFullName(scene.repo.path()) ==
                                         QStringLiteral("octo/app"),
                                 20000);
        // The storefront's own #3, planned now, is linked: the pass runs and matches by repository.
        scene.addIssue(301, 3, QStringLiteral("Checkout"));
        QTRY_COMPARE_WITH_TIMEOUT(scene.item(3, QStringLiteral("octo/app")).linkedSessionIDs,
                                  QSet<QString>{sessionID}, 20000);
        const PlanItem payments3 = scene.item(3, paymentsRepo);
        QVERIFY(payments3.linkedSessionIDs.isEmpty());
        QCOMPARE(payments3.status, PlanItemStatus::focused);
        QVERIFY(!everLinked);
    }

    // The session is read and left unchanged; the issue is planned afterwards: planning it links it.
    void anIssuePlannedAfterItsSessionIsLinkedAtOnce() {
        const QString sessionID = QStringLiteral("5e551011-aaaa-bbbb-cccc-000000000012");
        SessionScene scene;
        QString error;
        QVERIFY2(scene.start(sessionID, QStringLiteral("Fix #12 the header"),
                             m_dir.filePath(QStringLiteral("store-12.sqlite")), m_server.url(), &error),
                 qPrintable(error));
        PlanViewModel* plan = scene.plan;
        SessionMonitor* monitor = scene.app->coordinator()->sessionMonitor();
        auto hasSession = [&] {
            for (const Project& project : monitor->projects())
                for (const AgentSession& session : project.sessions)
                    if (session.id == sessionID)
                        return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(hasSession(), 20000);
        // The session's repository is known (the first link pass found it from the remote).
        MenuBarViewModel* coordinator = scene.app->coordinator();
        QTRY_VERIFY_WITH_TIMEOUT(coordinator->linker()->repositoriesKnown() &&
                                     coordinator->linker()->repoFullName(scene.repo.path()) ==
                                         QStringLiteral("octo/app"),
                                 20000);
        QTRY_VERIFY(!coordinator->linker()->isResolvingLinks());

        QSignalSpy refreshes(monitor, &SessionMonitor::projectsChanged);
        scene.addIssue(1200, 12, QStringLiteral("Header"));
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
    }
};

QUORVEL_TEST_MAIN(PlanSessionLinksTest)

} // namespace plan_session_links_test

#include "test_plan_session_links.moc"
