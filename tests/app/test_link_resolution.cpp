// Matching monitored folders to linked repositories, linking a folder, the manual issue sync, and
// the coordinator's session lookups, over real git working copies and the local GitHub server.
#include "app/MenuBarViewModel.h"
#include "app/RepositoryLinker.h"
#include "github/GitHubAuthService.h"
#include "github/GitHubService.h"
#include "model/SessionKey.h"
#include "sessions/SessionMonitor.h"
#include "support/AwaitTask.h"
#include "support/FakeCalendarBackend.h"
#include "support/GitHubTestServer.h"
#include "support/PrivateSessionBus.h"
#include "support/TempGitRepo.h"
#include "support/TestMain.h"
#include "system/MonitoredRepoStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace link_resolution_test {

using namespace quorvel;
using namespace quorvel::test;

class LinkResolutionTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    GitHubTestServer m_server;
    std::unique_ptr<TempGitRepo> m_repo;
    std::unique_ptr<MonitoredRepoStore> m_store;
    std::unique_ptr<MenuBarViewModel> m_model;

    static MonitoredRepo repo(const QString& localPath, const QString& normalized,
                              const QString& remoteURL = {}) {
        MonitoredRepo r;
        r.owner = QStringLiteral("octo");
        r.name = QStringLiteral("app");
        r.localPath = localPath;
        r.normalizedRemote = normalized;
        r.remoteURL = remoteURL;
        return r;
    }

    QString cloneWithOrigin(const QString& name, const QString& origin) {
        const QString path = m_repo->cloneElsewhere(name);
        m_repo->git({"remote", "set-url", "origin", origin}, path);
        return path;
    }

private slots:
    void init() {
        static int n = 0;
        m_repo = std::make_unique<TempGitRepo>();
        m_store = std::make_unique<MonitoredRepoStore>(m_dir.filePath(QStringLiteral("s%1.sqlite").arg(++n)));
        QVERIFY(!m_store->open());
        m_model = std::make_unique<MenuBarViewModel>();
        const GitHubEndpoints endpoints{m_server.url(), m_server.url()};
        m_model->gitHubAuthService()->setEndpoints(endpoints);
        m_model->gitHubService()->setEndpoints(endpoints);
        QSignalSpy started(m_model.get(), &MenuBarViewModel::servicesStarted);
        m_model->startServices(m_store.get());
        QVERIFY(started.wait(10000));
        QTRY_VERIFY(!m_model->linker()->isResolvingLinks());
    }

    void cleanup() {
        m_model.reset();
        m_store.reset();
        m_repo.reset();
    }

    void startingWithNothingLinkedOnlyRunsALinkPass() {
        // No linked repository and no token: no polling, no detection; one pass, and the timer.
        QVERIFY(m_model->gitHubService()->pollingRepos().isEmpty());
        QVERIFY(m_server.requests().isEmpty());
        QVERIFY(m_model->linker()->linkResolutionVersion() >= 1);
        QVERIFY(m_model->linker()->linkTimer()->isActive());
        QVERIFY(m_store->repos().isEmpty());
    }

    void foldersMatchByPathOrByOrigin_data() {
        QTest::addColumn<QString>("origin"); // of the monitored folder; empty: the linked folder itself
        QTest::addColumn<QString>("storedNormalized");
        QTest::addColumn<QString>("storedRemoteURL");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same folder, trailing slash") << ""
                                                     << ""
                                                     << "" << true;
        QTest::newRow("second clone, ssh form, other case") << "git@github.com:Octo/App.git"
                                                            << "github.com/octo/app"
                                                            << "" << true;
        QTest::newRow("second clone, web form") << "https://github.com/octo/app"
                                                << "github.com/octo/app"
                                                << "" << true;
        QTest::newRow("stored remote only as a URL") << "git@github.com:octo/app.git"
                                                     << ""
                                                     << "https://github.com/OCTO/app.git" << true;
        QTest::newRow("another repository") << "https://github.com/octo/other.git"
                                            << "github.com/octo/app"
                                            << "" << false;
        QTest::newRow("not on GitHub") << "https://gitlab.com/octo/app.git"
                                       << "github.com/octo/app"
                                       << "" << false;
    }

    void foldersMatchByPathOrByOrigin() {
        QFETCH(QString, origin);
        QFETCH(QString, storedNormalized);
        QFETCH(QString, storedRemoteURL);
        QFETCH(bool, matches);
        QString folder = m_repo->path() + QLatin1Char('/');
        QString storedPath = m_repo->path();
        if (!origin.isEmpty()) {
            folder = cloneWithOrigin(QStringLiteral("second"), origin);
            storedPath = m_dir.filePath(QStringLiteral("elsewhere"));
        }
        const auto found = awaitTask(
            m_model->linker()->matchRepo(folder, {repo(storedPath, storedNormalized, storedRemoteURL)}));
        QVERIFY(found.ok());
        QCOMPARE(found.value->has_value(), matches);
    }

    void linkingAFolder() {
        // No origin at all.
        m_repo->git({"remote", "remove", "origin"});
        auto outcome = awaitTask(m_model->linker()->linkRepo(m_repo->path()));
        QCOMPARE(*outcome.value, QStringLiteral("No git remote named origin found."));
        // An origin that is not on GitHub.
        m_repo->git({"remote", "add", "origin", "https://gitlab.com/octo/app.git"});
        outcome = awaitTask(m_model->linker()->linkRepo(m_repo->path()));
        QCOMPARE(*outcome.value, QStringLiteral("Origin is not a GitHub repository URL."));
        QVERIFY(m_store->repos().isEmpty());
        // A GitHub origin: linked once.
        m_repo->git({"remote", "set-url", "origin", "https://github.com/octo/app.git"});
        outcome = awaitTask(m_model->linker()->linkRepo(m_repo->path()));
        QVERIFY(!*outcome.value);
        QTRY_VERIFY(!m_model->linker()->isResolvingLinks());
        outcome = awaitTask(m_model->linker()->linkRepo(m_repo->path()));
        QVERIFY(!*outcome.value);
        QCOMPARE(m_store->repos().size(), 1);
        QCOMPARE(m_store->repos().first().linkMethodRaw, QStringLiteral("detectedFromLocal"));
        QCOMPARE(m_store->repos().first().lastValidationError, QString());
    }

    void issueSyncReportsItsOutcome() {
        QSignalSpy status(m_model->linker(), &RepositoryLinker::issueSyncStatusChanged);
        QVERIFY(awaitTask(m_model->linker()->syncIssues()).ok());
        QCOMPARE(m_model->linker()->issueSyncStatus(), RepositoryLinker::IssueSyncStatus::noReposLinked);
        QVERIFY(!m_store->insert(repo(m_repo->path(), QStringLiteral("github.com/octo/app"))));
        m_model->gitHubAuthService()->setCachedPAT(std::nullopt);
        m_model->gitHubAuthService()->setCachedOAuthToken(std::nullopt);
        QVERIFY(awaitTask(m_model->linker()->syncIssues()).ok());
        QCOMPARE(m_model->linker()->issueSyncStatus(), RepositoryLinker::IssueSyncStatus::notAuthenticated);
        // A token GitHub refuses still ends in synced: the failure is the client's to show.
        m_server.acceptToken(QStringLiteral("ghp_accepted"));
        m_model->gitHubAuthService()->setCachedPAT(QStringLiteral("ghp_refused"));
        m_server.clearRequests();
        QVERIFY(awaitTask(m_model->linker()->syncIssues()).ok());
        QCOMPARE(m_model->linker()->issueSyncStatus(), RepositoryLinker::IssueSyncStatus::synced);
        QVERIFY(!m_server.requests().isEmpty());
        QCOMPARE(status.count(), 6); // syncing and a result, three times
    }

    // Link passes come every 30 seconds, polling every 2 minutes: whichever runs, each list of a
    // repository is asked for once per polling interval. A token arriving brings the lists at once.
    void linkPassesDoNotPollAgainWithinTheInterval() {
        m_server.addRepository(QStringLiteral("octo/app"));
        m_server.acceptToken(QStringLiteral("ghp_accepted"));
        QVERIFY(!m_store->insert(repo(m_repo->path(), QStringLiteral("github.com/octo/app"))));
        m_server.clearRequests();
        m_model->gitHubAuthService()->setCachedPAT(QStringLiteral("ghp_accepted"));
        QTRY_COMPARE(m_server.requestsTo("GET", "/repos/octo/app/labels").size(), 1);
        QTRY_VERIFY(!m_model->linker()->isResolvingLinks());
        for (int pass = 0; pass < 3; ++pass) {
            m_model->linker()->resolveAllLinks(m_store->repos());
            QTRY_VERIFY(!m_model->linker()->isResolvingLinks());
        }
        QTest::qWait(300);
        QCOMPARE(m_server.requestsTo("GET", "/repos/octo/app/labels").size(), 1);
        QCOMPARE(m_server.requestsTo("GET", "/repos/octo/app/issues").size(), 2); // open and closed
        QCOMPARE(m_server.requestsTo("GET", "/repos/octo/app/pulls").size(), 1);
        QVERIFY(m_model->gitHubService()->pollTimer()->isActive());
        QCOMPARE(m_model->gitHubService()->pollTimer()->interval(),
                 RepositoryLinker::kPollingIntervalSeconds * 1000);
        QCOMPARE(m_model->gitHubService()->lastError(), std::nullopt);
    }

    // GitHub answers for a renamed repository from its new place: the link keeps working and the
    // store takes the new name.
    void aRenamedRepositoryIsRecordedUnderItsNewName() {
        m_server.addRepository(QStringLiteral("octo/old-name"));
        m_server.renameRepository(QStringLiteral("octo/old-name"), QStringLiteral("octo/new-name"));
        m_server.acceptToken(QStringLiteral("ghp_accepted"));
        MonitoredRepo linked = repo(m_repo->path(), QStringLiteral("github.com/octo/old-name"));
        linked.name = QStringLiteral("old-name");
        QVERIFY(!m_store->insert(linked));
        m_model->gitHubAuthService()->setCachedPAT(QStringLiteral("ghp_accepted"));
        QTRY_COMPARE_WITH_TIMEOUT(m_store->repos().first().fullName(), QStringLiteral("octo/new-name"),
                                  10000);
        QCOMPARE(m_store->repos().size(), 1);
        QCOMPARE(m_store->repos().first().id, linked.id);
        QTRY_VERIFY(m_model->gitHubService()->issues().contains(QStringLiteral("octo/new-name")));
        QCOMPARE(m_model->gitHubService()->lastError(), std::nullopt);
    }

    void updateBranchRecordsTheNewBranch() {
        QTRY_VERIFY(!m_model->linker()->isResolvingLinks());
        const int version = m_model->linker()->linkResolutionVersion();
        m_model->updateBranch(QStringLiteral("feat/3-three"), m_repo->path(),
                              QStringLiteral("/not/monitored"));
        QCOMPARE(m_model->linker()->projectLinks().value(QStringLiteral("/not/monitored")).branch,
                 QStringLiteral("feat/3-three"));
        QVERIFY(m_model->linker()->linkResolutionVersion() > version);
        QTRY_VERIFY(!m_model->linker()->isResolvingLinks());
        // The same branch again: no new link, but still a pass.
        QSignalSpy finished(m_model->linker(), &RepositoryLinker::linkPassFinished);
        QSignalSpy links(m_model->linker(), &RepositoryLinker::projectLinksChanged);
        m_model->updateBranch(QStringLiteral("feat/3-three"), m_repo->path(),
                              QStringLiteral("/not/monitored"));
        QCOMPARE(links.count(), 0);
        QTRY_COMPARE(finished.count(), 1);
    }

    // Tearing a service down may run the event loop (the calendar store's objects do), and work
    // waiting for git or GitHub resumes then: the services made after the store, the linker among
    // them, are gone by that time, and the monitor the linker reads is still there.
    void teardownGoesFromTheLastServiceMade() {
        FakeCalendarBackend* store = nullptr;
        auto coordinator =
            std::make_unique<MenuBarViewModel>(nullptr, [&store] { return store = new FakeCalendarBackend; });
        QVERIFY(store);
        QPointer<RepositoryLinker> linker(coordinator->linker());
        QPointer<SessionMonitor> monitor(coordinator->sessionMonitor());
        QPointer<GitHubService> github(coordinator->gitHubService());
        QSignalSpy started(coordinator.get(), &MenuBarViewModel::servicesStarted);
        coordinator->startServices(m_store.get());
        QVERIFY(started.wait(10000));
        std::optional<bool> linkerGone, githubGone, monitorThere;
        connect(store, &QObject::destroyed, this, [&] {
            linkerGone = linker.isNull();
            githubGone = github.isNull();
            monitorThere = !monitor.isNull();
            QTest::qWait(200);
        });
        coordinator.reset();
        QCOMPARE(linkerGone, std::optional<bool>(true));
        QCOMPARE(githubGone, std::optional<bool>(true));
        QCOMPARE(monitorThere, std::optional<bool>(true));
        QVERIFY(!monitor);
    }
};

int linkResolutionMain(int argc, char** argv) {
    // Nothing here may find a token other tests stored: a bus and keyring of this program's own.
    quorvel::test::PrivateSessionBus bus(true);
    if (!bus.isRunning()) {
        qCritical("could not start a private session bus");
        return 1;
    }
    QApplication app(argc, argv);
    LinkResolutionTest test;
    return QTest::qExec(&test, argc, argv);
}

QUORVEL_TEST_ENTRY(linkResolutionMain)

} // namespace link_resolution_test

#include "test_link_resolution.moc"
