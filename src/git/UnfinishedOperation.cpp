#include "git/UnfinishedOperation.h"

#include "git/GitCommand.h"
#include "git/GitService.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace quorvel {

namespace unfinishedoperation {
namespace {

QString files(int count) {
    return count == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(count);
}

// The words for an operation that continues and aborts with "git <command> --continue/--abort".
QString sequenceMessage(const QString& name, const QString& command, int unmerged) {
    const QString lead = QStringLiteral("A %1 is in progress. ").arg(name);
    const QString finish =
        QStringLiteral("continue it (git %1 --continue), or abort it (git %1 --abort).").arg(command);
    if (unmerged > 0)
        return lead + QStringLiteral("Resolve the conflicts in %1 and ").arg(files(unmerged)) + finish;
    return lead + finish.left(1).toUpper() + finish.mid(1);
}

// Distinct paths of "git ls-files --unmerged -z" ("<mode> <hash> <stage>\t<path>\0", one entry per
// stage of a path).
int unmergedPathCount(const QByteArray& output) {
    QSet<QByteArray> paths;
    for (const QByteArray& entry : output.split('\0')) {
        const qsizetype tab = entry.indexOf('\t');
        if (tab >= 0)
            paths.insert(entry.mid(tab + 1));
    }
    return int(paths.size());
}

} // namespace
} // namespace unfinishedoperation

QString WorkingCopyState::message() const {
    using unfinishedoperation::files;
    using unfinishedoperation::sequenceMessage;
    switch (operation) {
    case Operation::merge:
        if (unmergedFiles > 0)
            return QStringLiteral("A merge is in progress. Resolve the conflicts in %1, or abort the merge "
                                  "(git merge --abort).")
                .arg(files(unmergedFiles));
        return QStringLiteral(
            "A merge is in progress. Finish it with git commit, or abort it (git merge --abort).");
    case Operation::rebase:
        return sequenceMessage(QStringLiteral("rebase"), QStringLiteral("rebase"), unmergedFiles);
    case Operation::cherryPick:
        return sequenceMessage(QStringLiteral("cherry-pick"), QStringLiteral("cherry-pick"), unmergedFiles);
    case Operation::revert:
        return sequenceMessage(QStringLiteral("revert"), QStringLiteral("revert"), unmergedFiles);
    case Operation::applyPatches:
        return sequenceMessage(QStringLiteral("patch series (git am)"), QStringLiteral("am"), unmergedFiles);
    case Operation::none:
        break;
    }
    if (unmergedFiles > 0)
        return QStringLiteral("%1 unresolved conflicts. Resolve them and mark them resolved (git add) before "
                              "committing.")
            .arg(unmergedFiles == 1 ? QStringLiteral("1 file has") : files(unmergedFiles) + " have");
    return {};
}

UnfinishedOperationError::UnfinishedOperationError(WorkingCopyState state)
    : m_state(state)
    , m_what(state.message().toUtf8()) {}

namespace GitService {

QCoro::Task<std::optional<WorkingCopyState>> workingCopyState(QString directory) {
    // git names where each marker lives: in a linked worktree, its own folder under the common one.
    const QStringList markers{QStringLiteral("MERGE_HEAD"),       QStringLiteral("rebase-merge"),
                              QStringLiteral("rebase-apply"),     QStringLiteral("rebase-apply/applying"),
                              QStringLiteral("CHERRY_PICK_HEAD"), QStringLiteral("REVERT_HEAD")};
    QStringList arguments{QStringLiteral("rev-parse")};
    for (const QString& marker : markers)
        arguments << QStringLiteral("--git-path") << marker;
    const std::optional<QString> paths = co_await gitcommand::queryText(directory, arguments);
    const QStringList unmergedArguments{QStringLiteral("ls-files"), QStringLiteral("--unmerged"),
                                        QStringLiteral("-z")};
    const std::optional<QByteArray> unmerged = co_await gitcommand::query(directory, unmergedArguments);
    if (!paths || !unmerged)
        co_return std::nullopt;
    const QStringList lines = paths->split(QLatin1Char('\n'));
    if (lines.size() != markers.size())
        co_return std::nullopt;
    const QDir base(directory);
    const auto present = [&](int index) { return QFileInfo::exists(base.absoluteFilePath(lines.at(index))); };

    WorkingCopyState state;
    state.unmergedFiles = unfinishedoperation::unmergedPathCount(*unmerged);
    using Operation = WorkingCopyState::Operation;
    if (present(2))
        state.operation = present(3) ? Operation::applyPatches : Operation::rebase;
    else if (present(1))
        state.operation = Operation::rebase;
    else if (present(0))
        state.operation = Operation::merge;
    else if (present(4))
        state.operation = Operation::cherryPick;
    else if (present(5))
        state.operation = Operation::revert;
    co_return state;
}

QCoro::Task<void> requireNoUnfinishedOperation(QString directory) {
    const std::optional<WorkingCopyState> state = co_await workingCopyState(directory);
    if (state && state->blocksCommit())
        throw UnfinishedOperationError(*state);
}

} // namespace GitService

} // namespace quorvel
