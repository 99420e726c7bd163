#include "git/GitCommand.h"
#include "git/GitOutputParsing.h"
#include "git/GitService.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel::GitService {

namespace {

QStringList statusArguments() {
    return {QStringLiteral("status"), QStringLiteral("--porcelain"), QStringLiteral("-z")};
}

QCoro::Task<std::optional<QList<gitparse::StatusEntry>>> statusEntries(QString directory) {
    const QStringList arguments = statusArguments();
    const std::optional<QByteArray> output = co_await gitcommand::query(directory, arguments);
    if (!output)
        co_return std::nullopt;
    co_return gitparse::parseStatus(*output);
}

QStringList forEachRefArguments(const QString& pattern) {
    // Full names, so that a branch that shares its name with a tag is not shown as "heads/<name>".
    return {QStringLiteral("for-each-ref"), QStringLiteral("--sort=-committerdate"),
            QStringLiteral("--format=%(refname)"), pattern};
}

} // namespace

QCoro::Task<qint64> changedFileCount(QString directory) {
    const auto entries = co_await statusEntries(directory);
    co_return entries ? entries->size() : 0;
}

QCoro::Task<std::optional<QString>> mostChangedDirectory(QString directory) {
    const auto entries = co_await statusEntries(directory);
    if (!entries)
        co_return std::nullopt;
    QStringList paths;
    for (const gitparse::StatusEntry& entry : *entries)
        paths.append(entry.path);
    co_return gitparse::mostChangedDirectory(paths);
}

QCoro::Task<QStringList> recentCommits(QString directory, int count) {
    const QStringList arguments{QStringLiteral("log"), QStringLiteral("--oneline"),
                                QStringLiteral("--no-decorate"), QStringLiteral("--no-color"),
                                QStringLiteral("--max-count=%1").arg(count)};
    const std::optional<QString> output = co_await gitcommand::queryText(directory, arguments);
    co_return output ? gitparse::nonEmptyLines(*output) : QStringList();
}

QCoro::Task<QSet<qint64>> issueNumbersInRecentCommits(QString directory, int count) {
    const QStringList lines = co_await recentCommits(directory, count);
    co_return gitparse::issueNumbers(lines);
}

QCoro::Task<bool> hasUncommittedChanges(QString directory) {
    const auto entries = co_await statusEntries(directory);
    co_return entries && !entries->isEmpty();
}

QCoro::Task<QStringList> localBranches(QString directory, int limit) {
    const QStringList arguments = forEachRefArguments(QStringLiteral("refs/heads"));
    const std::optional<QString> output = co_await gitcommand::queryText(directory, arguments);
    co_return output ? gitparse::branchNames(*output, QStringLiteral("refs/heads/"), limit) : QStringList();
}

QCoro::Task<QStringList> remoteBranches(QString directory, int limit) {
    const QStringList arguments = forEachRefArguments(QStringLiteral("refs/remotes/origin"));
    const std::optional<QString> output = co_await gitcommand::queryText(directory, arguments);
    co_return output ? gitparse::branchNames(*output, QStringLiteral("refs/remotes/origin/"), limit)
                     : QStringList();
}

QCoro::Task<std::optional<QString>> remoteURL(QString directory, QString remote) {
    const QStringList arguments{QStringLiteral("remote"), QStringLiteral("get-url"),
                                QStringLiteral("--end-of-options"), remote};
    co_return co_await gitcommand::queryText(directory, arguments);
}

QCoro::Task<std::optional<QString>> defaultBranch(QString directory) {
    const QStringList arguments{QStringLiteral("symbolic-ref"), QStringLiteral("refs/remotes/origin/HEAD")};
    const std::optional<QString> output = co_await gitcommand::queryText(directory, arguments);
    co_return output ? gitparse::defaultBranchFromSymbolicRef(*output) : std::nullopt;
}

QCoro::Task<std::optional<QString>> currentBranch(QString directory) {
    const QStringList arguments{QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"),
                                QStringLiteral("HEAD")};
    const std::optional<QString> output = co_await gitcommand::queryText(directory, arguments);
    if (!output || output->isEmpty())
        co_return std::nullopt;
    co_return output;
}

QList<WorktreeEntry> listWorktrees(const QString& projectPath) {
    const QString folder = projectPath + QStringLiteral("/.claude/worktrees");
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    QList<WorktreeEntry> entries;
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        if (QFileInfo(path).isDir())
            entries.append({name, path});
    }
    return entries;
}

QCoro::Task<std::optional<AheadBehind>> aheadBehind(QString directory) {
    const QStringList arguments{QStringLiteral("rev-list"), QStringLiteral("--left-right"),
                                QStringLiteral("--count"), QStringLiteral("@{u}...HEAD")};
    const std::optional<QString> output = co_await gitcommand::queryText(directory, arguments);
    co_return output ? gitparse::parseAheadBehind(*output) : std::nullopt;
}

QCoro::Task<bool> verifyRef(QString reference, QString directory) {
    const QStringList arguments{QStringLiteral("rev-parse"), QStringLiteral("--verify"),
                                QStringLiteral("--quiet"), QStringLiteral("--end-of-options"), reference};
    const std::optional<QByteArray> output = co_await gitcommand::query(directory, arguments);
    co_return output.has_value();
}

} // namespace quorvel::GitService
