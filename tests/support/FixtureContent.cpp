#include "support/FixtureContent.h"

#include "support/AgentHomeBuilder.h"
#include "support/GitHubTestServer.h"
#include "support/TempGitRepo.h"

#include <QDir>
#include <QFile>

namespace quorvel::test::fixture {

namespace fixture_content {

struct FixtureIssue {
    const char* repo;
    const char* title;
    QStringList labels;
    bool closed = false;
};

struct FixtureSession {
    const char* id;
    const char* folder;
    const char* provider; // "claude" or "codex"
    const char* firstPrompt;
    const char* summary; // the session-memory title; empty for none
    int minutesAgo;
    const char* event; // last hook event; empty for none
};

const QList<FixtureIssue>& issues() {
    static const QList<FixtureIssue> list{
        {"acme/storefront", "Checkout button does nothing in Firefox", {"bug"}},
        {"acme/storefront", "Add a dark theme to the product page", {"enhancement", "ui"}},
        {"acme/storefront", "Cart total ignores discount codes", {"bug"}},
        {"acme/storefront", "Load product images lazily on slow networks", {"performance"}},
        {"acme/storefront", "Show stock levels on the product card", {"enhancement"}},
        {"acme/storefront", "Fix typo in the footer", {"bug"}, true},
        {"acme/payments-api", "Retry failed webhooks with backoff", {"enhancement"}},
        {"acme/payments-api", "Rate-limit the refund endpoint", {"security"}},
        {"acme/payments-api", "Refunds over 10,000 fail with a 500", {"bug"}},
        {"octo/docs-site", "Document the new command-line flags", {"documentation"}},
        {"octo/docs-site", "Search results page is empty on mobile", {"bug", "ui"}},
    };
    return list;
}

const QList<FixtureSession>& sessions() {
    static const QList<FixtureSession> list{
        {"3f2a9c41-7d1e-4b8a-9c55-1e0b6f4d2a01", "storefront", "claude",
         "The checkout button does nothing in Firefox, find out why and fix it",
         "Fix checkout button in Firefox", 2, "notification"},
        {"8b41d2e7-52c3-4e0f-a7d9-6c2e81f03b12", "storefront", "claude",
         "Add a dark theme to the product page using the existing colour tokens",
         "Dark theme for product page", 1, "session_start"},
        {"c7e05a93-1f6b-4d2c-8e47-9a3b5d6e7f23", "storefront", "claude",
         "Why does the cart total ignore discount codes?", "", 95, "stop"},
        {"5d9e1b20-a4c7-4f38-b6e2-0c1d2e3f4a34", "payments-api", "claude",
         "Retry failed webhooks with exponential backoff and jitter", "Webhook retries with backoff", 12,
         "stop"},
        {"e2a7c6f1-9b0d-4a3e-8f51-7d6c5b4a3e45", "payments-api", "codex",
         "Rate-limit the refund endpoint to 10 requests a minute per merchant", "", 40, ""},
        {"1a6f3e8d-2c9b-4d7a-b5e0-4f3a2b1c0d56", "docs-site", "claude",
         "Document the new command-line flags in the reference section", "Command-line flag reference",
         60 * 26, ""},
        {"9c4b2a1e-8d7f-4e6c-a3b2-1f0e9d8c7b67", "scratch", "claude",
         "Write a small script that renames photos by their EXIF date", "", 60 * 24 * 4, ""},
    };
    return list;
}

void git(const QStringList& arguments, const QString& directory) {
    QString err;
    if (runProgram(QStringLiteral("git"), arguments, directory, nullptr, &err) != 0)
        qFatal("fixture: git %s failed: %s", qPrintable(arguments.join(' ')), qPrintable(err));
}

void writeText(const QString& file, const QByteArray& text) {
    AgentHomeBuilder::writeFile(file, text);
}

// git reaches "git@github.com:owner/name.git" through this instead of ssh: it serves the bare
// repository of the same name under the fixture's remotes folder.
QString writeSshStandIn(const QString& home) {
    const QString script = home + QStringLiteral("/.fixture-remotes/git-ssh");
    const QString remotes = home + QStringLiteral("/.fixture-remotes");
    QByteArray text = "#!/bin/sh\n"
                      "# Serves git@github.com:owner/name.git from the local bare repositories.\n"
                      "for command; do :; done\n"
                      "eval \"set -- $command\"\n"
                      "exec \"$1\" \"" +
                      QFile::encodeName(remotes) + "/$2\"\n";
    writeText(script, text);
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return script;
}

void writeGitFolder(const QString& home, const FixtureProject& project, const QString& sshStandIn,
                    const QDateTime& now) {
    const QString work = projectPath(home, project);
    QDir().mkpath(work);
    git({"init", "-q", "-b", "main"}, work);
    git({"config", "user.name", "Quorvel Fixture"}, work);
    git({"config", "user.email", "fixture@example.invalid"}, work);
    git({"config", "commit.gpgsign", "false"}, work);
    const QStringList files{"README.md", "src/main.ts", "src/cart.ts"};
    for (int i = 0; i < files.size(); ++i) {
        writeText(work + QLatin1Char('/') + files.at(i),
                  QStringLiteral("# %1\n\nLine %2\n").arg(project.folder).arg(i).toUtf8());
        git({"add", "--", files.at(i)}, work);
        const QString when = now.addDays(-(files.size() - i)).toString(Qt::ISODate);
        git({"commit", "-q", "--date", when, "-m", QStringLiteral("Add %1").arg(files.at(i))}, work);
    }
    if (project.repo.isEmpty())
        return;
    const QString bare = home + QStringLiteral("/.fixture-remotes/") + project.repo + QStringLiteral(".git");
    QDir().mkpath(bare);
    git({"init", "-q", "--bare", "-b", "main"}, bare);
    git({"remote", "add", "origin", QStringLiteral("git@github.com:%1.git").arg(project.repo)}, work);
    git({"config", "core.sshCommand", sshStandIn}, work);
    git({"push", "-q", "-u", "origin", "main"}, work);
    // One change not yet committed, so the git badges have something to show.
    writeText(work + QStringLiteral("/src/cart.ts"), "// discount codes\nexport const total = 0;\n");
}

} // namespace fixture_content

QList<FixtureProject> projects() {
    return {{QStringLiteral("storefront"), QStringLiteral("acme/storefront")},
            {QStringLiteral("payments-api"), QStringLiteral("acme/payments-api")},
            {QStringLiteral("docs-site"), QStringLiteral("octo/docs-site")},
            {QStringLiteral("scratch"), QString()}};
}

QStringList repositories() {
    QStringList repos;
    for (const FixtureProject& project : projects())
        if (!project.repo.isEmpty())
            repos.append(project.repo);
    return repos;
}

QString projectPath(const QString& home, const FixtureProject& project) {
    return home + QStringLiteral("/code/") + project.folder;
}

void populateServer(GitHubTestServer& server, int extraIssues) {
    server.acceptToken(QString::fromLatin1(kToken));
    const QList<QPair<QString, QString>> labels{{"bug", "d73a4a"},      {"enhancement", "a2eeef"},
                                                {"ui", "5319e7"},       {"performance", "fbca04"},
                                                {"security", "b60205"}, {"documentation", "0075ca"}};
    for (const QString& repo : repositories()) {
        server.addRepository(repo);
        for (const auto& [name, color] : labels)
            server.addLabel(repo, name, color);
        server.addMilestone(repo, QStringLiteral("v2.0"));
        server.setBranch(repo, QStringLiteral("main"),
                         QStringLiteral("4b825dc642cb6eb9a060e54bf8d69288fbee4904"));
    }
    for (const fixture_content::FixtureIssue& issue : fixture_content::issues())
        server.addIssue(QString::fromLatin1(issue.repo), QString::fromUtf8(issue.title),
                        issue.closed ? QStringLiteral("closed") : QStringLiteral("open"), issue.labels);
    server.addPullRequest(QStringLiteral("acme/storefront"), QStringLiteral("Load product images lazily"),
                          QStringLiteral("feature/lazy-images"));
    server.addPullRequest(QStringLiteral("acme/storefront"),
                          QStringLiteral("Dark theme for the product page"),
                          QStringLiteral("feature/dark-theme"));
    server.addPullRequest(QStringLiteral("acme/payments-api"),
                          QStringLiteral("Add idempotency keys to refunds"),
                          QStringLiteral("idempotency-keys"));
    const QStringList repos = repositories();
    static const char* const subjects[] = {"Crash when", "Slow response when", "Wrong label when",
                                           "Missing translation when", "Layout breaks when"};
    static const char* const situations[] = {"the cart is empty",  "a coupon expires",
                                             "the user signs out", "the network drops",
                                             "two tabs are open",  "the window is narrow"};
    for (int i = 0; i < extraIssues; ++i) {
        const QString title = QStringLiteral("%1 %2 (#%3)")
                                  .arg(QLatin1String(subjects[i % 5]), QLatin1String(situations[(i / 5) % 6]))
                                  .arg(i + 1);
        server.addIssue(repos.at(i % repos.size()), title, QStringLiteral("open"),
                        i % 3 == 0 ? QStringList{QStringLiteral("bug")} : QStringList{});
    }
}

QStringList writeHome(const QString& home, const QDateTime& now) {
    QDir().mkpath(home);
    const QString sshStandIn = fixture_content::writeSshStandIn(home);
    QStringList paths;
    for (const FixtureProject& project : projects()) {
        fixture_content::writeGitFolder(home, project, sshStandIn, now);
        paths.append(projectPath(home, project));
    }

    AgentHomeBuilder agent(home);
    QByteArray events;
    for (const fixture_content::FixtureSession& session : fixture_content::sessions()) {
        const QString id = QString::fromLatin1(session.id);
        const QString project = home + QStringLiteral("/code/") + QString::fromLatin1(session.folder);
        const QString prompt = QString::fromUtf8(session.firstPrompt);
        const QDateTime lastActive = now.addSecs(-qint64(session.minutesAgo) * 60);
        if (QLatin1String(session.provider) == QLatin1String("codex")) {
            const QString fileName =
                QStringLiteral("rollout-%1-%2.jsonl").arg(lastActive.toString("yyyy-MM-ddTHH-mm-ss"), id);
            agent.writeRollout(lastActive.date(), fileName,
                               {AgentHomeBuilder::sessionMetaLine(
                                    id, project, lastActive.addSecs(-600).toString(Qt::ISODateWithMs)),
                                AgentHomeBuilder::codexUserLine({prompt})},
                               lastActive);
        } else {
            agent.addPrompt(id, project, prompt, lastActive.addSecs(-900));
            agent.addPrompt(id, project, QStringLiteral("Run the tests again"), lastActive.addSecs(-60));
            agent.writeTranscript(id, project,
                                  {AgentHomeBuilder::userLine(prompt),
                                   AgentHomeBuilder::assistantLine(QStringLiteral("Looking into it now."))},
                                  lastActive);
            if (*session.summary)
                agent.writeSummary(id, project,
                                   "# " + QByteArray(session.summary) + "\n\nWork in progress.\n");
        }
        if (*session.event)
            events += AgentHomeBuilder::eventLine(QString::fromLatin1(session.event), id, project,
                                                  lastActive.toSecsSinceEpoch(),
                                                  QString::fromLatin1(session.provider)) +
                      '\n';
    }
    agent.appendEvents(events);
    return paths;
}

} // namespace quorvel::test::fixture
