#include "git/GitCommand.h"
#include "git/GitService.h"

namespace quorvel::GitService {

namespace {

// The one "has no upstream" failure of "git push" that pushCurrentBranch recovers from; git runs
// in the C locale, so this text is never translated.
const QString kNoUpstream = QStringLiteral("has no upstream branch");

// For commands that may make a merge commit: no editor for its message, nobody could answer it.
QProcessEnvironment noEditorEnvironment() {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("GIT_MERGE_AUTOEDIT"), QStringLiteral("no"));
    return environment;
}

} // namespace

QCoro::Task<void> createBranch(QString branchName, QString directory) {
    // The attached form keeps a name that starts with "-" from being read as an option.
    const QStringList arguments{QStringLiteral("switch"), QStringLiteral("--create=") + branchName};
    co_await gitcommand::action(directory, arguments);
}

QCoro::Task<void> createBranchFrom(QString branchName, QString startPoint, QString directory) {
    const QStringList arguments{QStringLiteral("switch"), QStringLiteral("--no-track"),
                                QStringLiteral("--create=") + branchName, QStringLiteral("--end-of-options"),
                                startPoint};
    co_await gitcommand::action(directory, arguments);
}

QCoro::Task<void> checkoutBranch(QString branchName, QString directory) {
    // "switch" never takes the name for a path: a folder that shares the name of a branch that
    // does not exist is not restored over local edits, as "git checkout <name>" would.
    const QStringList arguments{QStringLiteral("switch"), QStringLiteral("--end-of-options"), branchName};
    co_await gitcommand::action(directory, arguments);
}

QCoro::Task<void> fetchBranch(QString branchName, QString directory) {
    // An explicit refspec: the name can only ever name origin's branch and its tracking ref.
    const QStringList arguments{QStringLiteral("fetch"), QStringLiteral("origin"),
                                QStringLiteral("--end-of-options"),
                                QStringLiteral("+refs/heads/%1:refs/remotes/origin/%1").arg(branchName)};
    co_await gitcommand::action(directory, arguments);
}

QCoro::Task<void> fetch(QString directory) {
    const QStringList arguments{QStringLiteral("fetch")};
    co_await gitcommand::action(directory, arguments);
}

QCoro::Task<void> pull(QString directory) {
    // Quiet: otherwise the fetch's "From <url>" lines fill standard error and a failed merge's
    // reason ("CONFLICT …", on standard output) is never shown.
    const QStringList arguments{QStringLiteral("pull"), QStringLiteral("--quiet"),
                                QStringLiteral("--no-edit")};
    const QProcessEnvironment noEditor = noEditorEnvironment();
    co_await gitcommand::action(directory, arguments, noEditor);
}

QCoro::Task<void> pushSettingUpstream(QString branchName, QString directory) {
    const QStringList arguments{QStringLiteral("push"), QStringLiteral("-u"), QStringLiteral("origin"),
                                QStringLiteral("--end-of-options"),
                                QStringLiteral("refs/heads/%1:refs/heads/%1").arg(branchName)};
    co_await gitcommand::action(directory, arguments);
}

QCoro::Task<void> pushCurrentBranch(QString directory) {
    std::optional<ShellError> pushError;
    try {
        const QStringList push{QStringLiteral("push")};
        co_await gitcommand::action(directory, push);
        co_return;
    } catch (const ShellError& error) {
        pushError = error;
    }
    if (pushError->kind() != ShellError::Kind::nonZeroExit || !pushError->errorText().contains(kNoUpstream))
        throw *pushError;

    QString branch;
    try {
        const QStringList arguments{QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"),
                                    QStringLiteral("HEAD")};
        branch = co_await gitcommand::action(directory, arguments);
    } catch (const ShellError&) {
        throw *pushError;
    }
    co_await pushSettingUpstream(branch, directory);
}

QCoro::Task<void> commitAndPush(QString message, QString directory) {
    const QStringList addAll{QStringLiteral("add"), QStringLiteral("-A")};
    co_await gitcommand::action(directory, addAll);
    // With nothing staged (a retry after a failed push) the commit is skipped and what is
    // committed but not on origin is pushed. With nothing to push either, the commit still runs
    // so that git's own "nothing to commit" is the failure shown.
    const QStringList stagedQuiet{QStringLiteral("diff"), QStringLiteral("--cached"),
                                  QStringLiteral("--quiet")};
    const bool nothingStaged = (co_await gitcommand::query(directory, stagedQuiet)).has_value();
    bool commit = true;
    if (nothingStaged) {
        const QStringList unpushed{QStringLiteral("rev-list"), QStringLiteral("--count"),
                                   QStringLiteral("HEAD"), QStringLiteral("--not"),
                                   QStringLiteral("--remotes=origin")};
        const std::optional<QString> count = co_await gitcommand::queryText(directory, unpushed);
        commit = !count || count->toLongLong() == 0;
    }
    if (commit) {
        const QStringList arguments{QStringLiteral("commit"), QStringLiteral("--message=") + message};
        co_await gitcommand::action(directory, arguments);
    }
    co_await pushCurrentBranch(directory);
}

QCoro::Task<void> mergeDefaultBranch(QString directory) {
    const std::optional<QString> originDefault = co_await defaultBranch(directory);
    const QString branch = originDefault.value_or(QStringLiteral("main"));

    const std::optional<QString> current = co_await currentBranch(directory);
    if (current && *current == branch)
        throw MergeError::alreadyOnDefaultBranch(branch);
    if (co_await hasUncommittedChanges(directory))
        throw MergeError::uncommittedChanges();

    const QStringList fetch{QStringLiteral("fetch"), QStringLiteral("origin")};
    co_await gitcommand::action(directory, fetch);

    std::optional<ShellError> mergeError;
    try {
        const QProcessEnvironment noEditor = noEditorEnvironment();
        const QStringList arguments{QStringLiteral("merge"), QStringLiteral("--end-of-options"),
                                    QStringLiteral("origin/") + branch};
        co_await gitcommand::action(directory, arguments, noEditor);
        co_return;
    } catch (const ShellError& error) {
        mergeError = error;
    }
    const QStringList mergeHead{QStringLiteral("rev-parse"), QStringLiteral("-q"), QStringLiteral("--verify"),
                                QStringLiteral("MERGE_HEAD")};
    if (co_await gitcommand::query(directory, mergeHead))
        throw MergeError::mergeConflict();
    throw *mergeError;
}

} // namespace quorvel::GitService
