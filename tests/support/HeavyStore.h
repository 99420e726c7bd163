#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel::test::heavystore {

// A heavy user's home folder: by default 100,000 prompts over 3,000 Claude sessions in 150
// projects with their transcripts and session summaries, 2,000 Codex rollouts of about 2 MB, 20
// worktrees and a hook events file of 200,000 lines. The same seeds give the same folder.
struct Options {
    int projects = 150;
    int claudeSessions = 3000;
    int prompts = 100000;
    int rollouts = 2000;
    int worktreeProjects = 10; // two worktrees each
    int events = 200000;
    qint64 rolloutBytes = 2 * 1024 * 1024;
    // Transcript sizes are drawn from this range.
    int transcriptMinKilobytes = 30;
    int transcriptMaxKilobytes = 150;
};

struct ClaudeSession {
    QString id;
    QString project;
    QDateTime lastActive;
};

// The Claude sessions the store holds (ids, projects, last activity), without writing anything.
QList<ClaudeSession> claudeSessions(const QString& home, const Options& options = {});
// Writes the whole store into `home`, dated relative to now.
void generate(const QString& home, const Options& options = {});
// The project folder of index `project`.
QString projectPath(const QString& home, int project);

} // namespace quorvel::test::heavystore
