#pragma once

#include "support/GitHubTestServer.h"
#include "support/PrivateSessionBus.h"
#include "support/TempHome.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace quorvel {
class MenuBarViewModel;
class MonitoredRepoStore;
struct MonitoredRepo;
} // namespace quorvel

namespace quorvel::test {

// The demonstration data of FixtureContent, live in this process: a temporary HOME (with its own
// XDG folders and a private session bus) holding the fixture's git folders and agent files, the
// GitHub test server holding its repositories, and a coordinator whose monitor has read the HOME,
// whose GitHub caches hold the server's issues and whose link pass has linked the folders. For
// programs that look at or measure the views; start() runs the event loop while it waits.
class ViewFixture {
public:
    struct Options {
        // More open issues on the server, beyond the fixture's own.
        int extraIssues = 0;
        // The moment the agent files are dated against.
        QDateTime now = QDateTime::currentDateTimeUtc();
    };

    ViewFixture();
    explicit ViewFixture(Options options);
    ~ViewFixture();
    ViewFixture(const ViewFixture&) = delete;
    ViewFixture& operator=(const ViewFixture&) = delete;

    QString home() const { return m_home.path(); }
    QDateTime now() const { return m_options.now; }
    GitHubTestServer& server() { return m_server; }
    MenuBarViewModel& coordinator() { return *m_coordinator; }
    MonitoredRepoStore& store() { return *m_store; }
    // The project folders written into HOME, in fixture order.
    const QStringList& projectPaths() const { return m_projectPaths; }

    // A fixture folder whose GitHub repository holds open issues.
    struct IssueProject {
        QString repo;
        QString path;
    };
    // The first fixture folder whose repository has at least `minimumIssues` open issues.
    std::optional<IssueProject> projectWithIssues(int minimumIssues);

    // Starts the coordinator's services signed in with the fixture's token and waits until the
    // monitor has refreshed over the fixture HOME, the issue caches hold every repository and a link
    // pass has run. False (with the reason on stderr) when that takes longer than `timeoutMs`.
    bool start(int timeoutMs = 60000);

private:
    Options m_options;
    PrivateSessionBus m_bus;
    TempHome m_home;
    GitHubTestServer m_server;
    QStringList m_projectPaths;
    std::unique_ptr<MonitoredRepoStore> m_store;
    std::unique_ptr<MenuBarViewModel> m_coordinator;
};

// Linked-repository records for the fixture's GitHub projects under `home`.
QList<MonitoredRepo> fixtureRepos(const QString& home);

} // namespace quorvel::test
