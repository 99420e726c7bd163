#include "support/ViewFixture.h"

#include "app/MenuBarViewModel.h"
#include "github/GitHubAuthService.h"
#include "github/GitHubService.h"
#include "model/Project.h"
#include "sessions/SessionMonitor.h"
#include "support/FixtureContent.h"
#include "system/MonitoredRepoStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdio>

namespace quorvel::test {

namespace view_fixture {

// Runs the event loop until `done` holds or the deadline passes.
bool waitFor(const std::function<bool()>& done, QDeadlineTimer deadline) {
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

} // namespace view_fixture

QList<MonitoredRepo> fixtureRepos(const QString& home) {
    QList<MonitoredRepo> repos;
    for (const fixture::FixtureProject& project : fixture::projects()) {
        if (project.repo.isEmpty())
            continue;
        MonitoredRepo repo;
        repo.owner = project.repo.section(QLatin1Char('/'), 0, 0);
        repo.name = project.repo.section(QLatin1Char('/'), 1, 1);
        repo.localPath = fixture::projectPath(home, project);
        repo.remoteURL = QStringLiteral("git@github.com:%1.git").arg(project.repo);
        repo.normalizedRemote = QStringLiteral("github.com/") + project.repo.toLower();
        repo.defaultBranch = QStringLiteral("main");
        repo.linkMethodRaw = QString::fromLatin1(kMonitoredRepoLinkMethodDetectedFromLocal);
        repos.append(repo);
    }
    return repos;
}

ViewFixture::ViewFixture()
    : ViewFixture(Options{}) {}

ViewFixture::ViewFixture(Options options)
    : m_options(std::move(options)) {
    fixture::populateServer(m_server, m_options.extraIssues);
    m_projectPaths = fixture::writeHome(m_home.path(), m_options.now);
    m_store = std::make_unique<MonitoredRepoStore>();
    if (const auto error = m_store->open())
        qFatal("fixture: %s", qPrintable(error->description()));
    for (const MonitoredRepo& repo : fixtureRepos(m_home.path()))
        m_store->insert(repo);
    m_coordinator = std::make_unique<MenuBarViewModel>();
    const GitHubEndpoints endpoints{m_server.url(), m_server.url()};
    m_coordinator->gitHubAuthService()->setEndpoints(endpoints);
    m_coordinator->gitHubService()->setEndpoints(endpoints);
}

ViewFixture::~ViewFixture() {
    m_coordinator.reset();
    m_store.reset();
}

bool ViewFixture::start(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    MenuBarViewModel& coordinator = *m_coordinator;
    bool started = false;
    int refreshes = 0;
    int passes = 0;
    // The counters live on this stack: their connections go with `listening` when this returns,
    // not with the coordinator, which signals on long after.
    QObject listening;
    QObject::connect(&coordinator, &MenuBarViewModel::servicesStarted, &listening,
                     [&started] { started = true; });
    QObject::connect(coordinator.sessionMonitor(), &SessionMonitor::refreshApplied, &listening,
                     [&refreshes] { ++refreshes; });
    QObject::connect(coordinator.linker(), &RepositoryLinker::linkPassFinished, &listening,
                     [&passes] { ++passes; });
    coordinator.startServices(m_store.get());
    // The private bus has no keychain: the token is handed over once the stored ones were read.
    if (!view_fixture::waitFor([&] { return started; }, deadline)) {
        std::fprintf(stderr, "fixture: the coordinator did not start\n");
        return false;
    }
    coordinator.gitHubAuthService()->setCachedPAT(QString::fromLatin1(fixture::kToken));
    const QList<MonitoredRepo> repos = m_store->repos();
    coordinator.gitHubService()->startPolling(repos, RepositoryLinker::kPollingIntervalSeconds);
    const auto ready = [&] {
        const auto& issues = coordinator.gitHubService()->issues();
        for (const QString& repo : fixture::repositories())
            if (!issues.contains(repo))
                return false;
        // (Which projects are listed depends on the monitor's recency filter.)
        return refreshes > 0 && !coordinator.sessionMonitor()->projects().isEmpty();
    };
    if (!view_fixture::waitFor(ready, deadline)) {
        QStringList found;
        for (const Project& project : coordinator.sessionMonitor()->projects())
            found.append(project.path);
        std::fprintf(stderr,
                     "fixture: monitor or GitHub caches not filled (projects: %s; issues of: %s; %s)\n",
                     qPrintable(found.join(QLatin1String(", "))),
                     qPrintable(coordinator.gitHubService()->issues().keys().join(QLatin1String(", "))),
                     qPrintable(coordinator.gitHubService()->lastError().value_or(QString())));
        return false;
    }
    // One pass with the projects and caches in place links the folders.
    passes = 0;
    coordinator.linker()->resolveAllLinks(repos);
    if (!view_fixture::waitFor([&] { return passes > 0 && !coordinator.linker()->isResolvingLinks(); },
                               deadline)) {
        std::fprintf(stderr, "fixture: the link pass did not finish\n");
        return false;
    }
    return true;
}

std::optional<ViewFixture::IssueProject> ViewFixture::projectWithIssues(int minimumIssues) {
    for (const QString& path : m_projectPaths) {
        const auto repo = m_coordinator->linker()->repoFullName(path);
        if (repo && m_coordinator->gitHubService()->issues().value(*repo).size() >= minimumIssues)
            return IssueProject{*repo, path};
    }
    return std::nullopt;
}

} // namespace quorvel::test
