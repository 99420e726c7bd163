#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel::test {

class GitHubTestServer;

// The one set of demonstration data the views are looked at and measured over: GitHub
// repositories with issues, labels, milestones and pull requests, and a home folder whose git
// folders have those repositories as their origins and hold Claude Code and Codex sessions in
// every state. quorvel-shots, fake-github and bench-views all use it.
namespace fixture {

inline constexpr auto kToken = "ghp_fixture0000000000000000000000000000";

struct FixtureProject {
    // Folder under ~/code.
    QString folder;
    // "owner/name" on the test server; empty for a folder that is not on GitHub.
    QString repo;
};

// The projects written into the home folder, in the order the fixture lists them.
QList<FixtureProject> projects();
// The GitHub repositories ("owner/name") the server holds.
QStringList repositories();

// Fills the server: repositories, labels, milestones, issues (some closed) and pull requests,
// and accepts kToken. `extraIssues` more open issues are spread over the repositories (for
// measuring long lists).
void populateServer(GitHubTestServer& server, int extraIssues = 0);

// Writes into `home`: for each project a git folder ~/code/<folder> with a few commits, its
// origin "git@github.com:<repo>.git" served from a bare repository under ~/.fixture-remotes
// (git reaches it through a local ssh stand-in, so nothing leaves the machine), and the agents'
// files: Claude prompts, transcripts and session summaries, a Codex rollout, and hook events
// that leave sessions working, waiting and finished. Times are set relative to `now`.
// Returns the projects' folder paths.
QStringList writeHome(const QString& home, const QDateTime& now);

// The path of a project's git folder under `home`.
QString projectPath(const QString& home, const FixtureProject& project);

} // namespace fixture
} // namespace quorvel::test
