#include "git/GitCommand.h"
#include "git/GitOutputParsing.h"
#include "git/GitService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace quorvel::GitService {

namespace {

// Line feeds in the regular files among `paths` (relative to `directory`), as "cat … | wc -l"
// would count them; what cannot be read is left out. Runs off the main thread.
qint64 countLineFeeds(const QString& directory, const QStringList& paths) {
    const QDir base(directory);
    qint64 total = 0;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (const QString& path : paths) {
        const QString filePath = base.filePath(path);
        if (!QFileInfo(filePath).isFile())
            continue;
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        qint64 read = 0;
        while ((read = file.read(buffer.data(), buffer.size())) > 0)
            total += std::count(buffer.cbegin(), buffer.cbegin() + read, '\n');
    }
    return total;
}

QStringList nulSeparatedPaths(const QByteArray& output) {
    QStringList paths;
    for (const QByteArray& field : output.split('\0')) {
        if (!field.isEmpty())
            paths.append(QString::fromUtf8(field));
    }
    return paths;
}

} // namespace

QCoro::Task<QList<BranchDiffSummary::FileChange>> uncommittedFileChanges(QString directory) {
    const QStringList arguments{QStringLiteral("status"), QStringLiteral("--porcelain"),
                                QStringLiteral("-z")};
    const std::optional<QByteArray> output = co_await gitcommand::query(directory, arguments);
    QList<BranchDiffSummary::FileChange> changes;
    if (!output)
        co_return changes;
    for (const gitparse::StatusEntry& entry : gitparse::parseStatus(*output))
        changes.append({entry.path, gitparse::statusFromColumns(entry.columns)});
    co_return changes;
}

QCoro::Task<std::optional<BranchDiffSummary>> branchDiffSummary(QString branch, QString base,
                                                                QString directory) {
    const QString range = base + QStringLiteral("...") + branch;
    const QStringList nameStatus{
        QStringLiteral("diff"),       QStringLiteral("--name-status"),    QStringLiteral("-z"),
        QStringLiteral("--no-color"), QStringLiteral("--end-of-options"), range,
        QStringLiteral("--")};
    const std::optional<QByteArray> files = co_await gitcommand::query(directory, nameStatus);
    if (!files)
        co_return std::nullopt;

    BranchDiffSummary summary;
    summary.baseBranch = base;
    summary.files = gitparse::parseNameStatus(*files);

    const QStringList branchStat{QStringLiteral("diff"),
                                 QStringLiteral("--shortstat"),
                                 QStringLiteral("--no-color"),
                                 QStringLiteral("--end-of-options"),
                                 range,
                                 QStringLiteral("--")};
    if (const std::optional<QString> stat = co_await gitcommand::queryText(directory, branchStat)) {
        const gitparse::LineTotals totals = gitparse::parseStatTotals(*stat);
        summary.totalAdditions = totals.insertions;
        summary.totalDeletions = totals.deletions;
    }

    summary.uncommittedFiles = co_await uncommittedFileChanges(directory);
    if (summary.uncommittedFiles.isEmpty())
        co_return summary;

    const QStringList uncommittedStat{QStringLiteral("diff"), QStringLiteral("--shortstat"),
                                      QStringLiteral("--no-color"), QStringLiteral("HEAD"),
                                      QStringLiteral("--")};
    if (const std::optional<QString> stat = co_await gitcommand::queryText(directory, uncommittedStat)) {
        const gitparse::LineTotals totals = gitparse::parseStatTotals(*stat);
        summary.uncommittedAdditions = totals.insertions;
        summary.uncommittedDeletions = totals.deletions;
    }

    const QStringList untracked{QStringLiteral("ls-files"), QStringLiteral("--others"),
                                QStringLiteral("--exclude-standard"), QStringLiteral("-z")};
    const std::optional<QByteArray> listed = co_await gitcommand::query(directory, untracked);
    if (!listed)
        co_return summary;
    const QStringList paths = nulSeparatedPaths(*listed);
    if (paths.isEmpty())
        co_return summary;
    summary.uncommittedAdditions += co_await QtConcurrent::run(countLineFeeds, directory, paths);
    co_return summary;
}

} // namespace quorvel::GitService
