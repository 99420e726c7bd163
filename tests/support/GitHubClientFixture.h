#pragma once

#include "github/GitHubAuthService.h"
#include "github/GitHubService.h"
#include "support/GitHubTestServer.h"

#include <memory>

namespace quorvel::test {

// A GitHub client signed in with a personal access token against a GitHubTestServer, with the
// repository "octo/app" on the server.
struct GitHubClientFixture {
    static constexpr auto kToken = "ghp_testtoken123";

    GitHubTestServer server;
    GitHubAuthService auth;
    GitHubService service{&auth};

    GitHubClientFixture() {
        server.acceptToken(QString::fromLatin1(kToken));
        server.addRepository(QStringLiteral("octo/app"));
        const GitHubEndpoints endpoints{server.url(), server.url()};
        auth.setEndpoints(endpoints);
        service.setEndpoints(endpoints);
        auth.setCachedPAT(QString::fromLatin1(kToken));
    }

    static MonitoredRepo repo(const QString& owner, const QString& name) {
        MonitoredRepo r;
        r.owner = owner;
        r.name = name;
        return r;
    }
};

// The server's repository, as the list the service fetches.
inline const QList<MonitoredRepo> kAppRepos{
    GitHubClientFixture::repo(QStringLiteral("octo"), QStringLiteral("app"))};

// The numbers of issues or pull requests, in their order.
template <typename Item>
QList<qint64> numbers(const QList<Item>& items) {
    QList<qint64> result;
    for (const Item& item : items)
        result.append(item.number);
    return result;
}

} // namespace quorvel::test
