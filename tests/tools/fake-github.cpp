// Serves the fixture's GitHub repositories (tests/support/FixtureContent) on 127.0.0.1 so the
// real app can be run against them, and prints the address and the token it accepts.
//
//   fake-github [--home DIR] [--sign-in] [--port N]
//
// --home DIR   writes a home folder whose git folders have those repositories as origins, with
//              agent sessions in them and the folders already linked, and prints the environment
//              lines that start the app on it (source them, then run build/bin/quorvel).
// --sign-in    stores the token in the keychain as the app's GitHub token (replacing any token
//              stored there).
// Runs until killed; nothing leaves this computer.
#include "app/QuitOnSignal.h"
#include "github/GitHubAuthService.h"
#include "model/ShellQuoting.h"
#include "support/FixtureContent.h"
#include "support/GitHubTestServer.h"
#include "support/ViewFixture.h"
#include "system/KeychainStore.h"
#include "system/MonitoredRepoStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

using namespace quorvel;
using namespace quorvel::test;

namespace {

void line(const QString& text) {
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// The linked-repository store the app will open under DIR, with the fixture's folders linked.
bool linkFolders(const QString& home) {
    MonitoredRepoStore store(home + QStringLiteral("/.local/share/tavrik/Quorvel/Quorvel.sqlite"));
    if (const auto error = store.open()) {
        std::fprintf(stderr, "fake-github: %s\n", qPrintable(error->description()));
        return false;
    }
    QStringList known;
    for (const MonitoredRepo& repo : store.repos())
        known.append(repo.normalizedRemote);
    for (const MonitoredRepo& repo : fixtureRepos(home)) {
        if (known.contains(repo.normalizedRemote))
            continue;
        if (const auto error = store.insert(repo)) {
            std::fprintf(stderr, "fake-github: %s\n", qPrintable(error->description()));
            return false;
        }
    }
    return true;
}

QCoro::Task<void> signIn(QString token) {
    const QString item = QString::fromLatin1(GitHubAuthService::kPATItem);
    try {
        co_await KeychainStore::save(item, token);
        line(QStringLiteral("# the token is stored in the keychain"));
    } catch (const KeychainError& error) {
        std::fprintf(stderr, "fake-github: could not store the token: %s\n", qPrintable(error.description()));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QuitOnSignal quitOnSignal;
    const QStringList arguments = app.arguments().mid(1);
    QString home;
    quint16 port = 0;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--home") && i + 1 < arguments.size()) {
            home = QDir(arguments.at(++i)).absolutePath();
        } else if (argument == QLatin1String("--port") && i + 1 < arguments.size()) {
            port = quint16(arguments.at(++i).toUInt());
        } else if (argument != QLatin1String("--sign-in")) {
            std::fprintf(stderr, "usage: fake-github [--home DIR] [--sign-in] [--port N]\n");
            return 2;
        }
    }

    GitHubTestServer server(port);
    fixture::populateServer(server);
    // The fixture's closed issues keep their January dates, so a new plan does not take them as
    // closed today; what is created, edited or closed from now on is stamped with the time it
    // happens (an issue closed from the plan today stays in "Achieved today").
    server.useWallClock();
    const QString url = server.url().toString();
    const QString token = QString::fromLatin1(fixture::kToken);
    line(QStringLiteral("# GitHub stand-in at %1, token %2").arg(url, token));

    if (!home.isEmpty()) {
        if (QFileInfo::exists(home + QStringLiteral("/code"))) {
            line(QStringLiteral("# %1 already holds a fixture home: reused").arg(home));
        } else {
            fixture::writeHome(home, QDateTime::currentDateTimeUtc());
        }
        if (!linkFolders(home))
            return 1;
        const QPair<const char*, QString> variables[] = {
            {"HOME", home},
            {"XDG_CONFIG_HOME", home + QStringLiteral("/.config")},
            {"XDG_DATA_HOME", home + QStringLiteral("/.local/share")},
            {"XDG_CACHE_HOME", home + QStringLiteral("/.cache")},
            {"XDG_STATE_HOME", home + QStringLiteral("/.local/state")},
        };
        for (const auto& [name, value] : variables)
            line(QStringLiteral("export %1=%2").arg(QLatin1String(name), shellQuoted(value)));
    }
    line(QStringLiteral("export QUORVEL_GITHUB_API_URL=%1").arg(url));
    line(QStringLiteral("export QUORVEL_GITHUB_WEB_URL=%1").arg(url));

    if (arguments.contains(QLatin1String("--sign-in")))
        signIn(token);
    return app.exec();
}
