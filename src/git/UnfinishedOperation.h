#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace quorvel {

// A git operation that stopped half way and waits for the user to finish or abort it, and the
// paths git still marks as unmerged. While either is there, a commit would record conflict markers
// (git add stages them as they are) or land in the middle of someone else's rebase.
struct WorkingCopyState {
    enum class Operation { none, merge, rebase, cherryPick, revert, applyPatches };

    Operation operation = Operation::none;
    int unmergedFiles = 0;

    bool blocksCommit() const { return operation != Operation::none || unmergedFiles > 0; }
    // What is going on and how to finish it ("A merge is in progress. Resolve the conflicts in 2
    // files, or abort the merge."); empty when nothing blocks a commit.
    QString message() const;

    bool operator==(const WorkingCopyState&) const = default;
};

// Raised instead of committing (or merging, or pulling) while a working copy is in such a state.
class UnfinishedOperationError : public std::exception {
public:
    explicit UnfinishedOperationError(WorkingCopyState state);

    const WorkingCopyState& state() const { return m_state; }
    QString description() const { return m_state.message(); }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    WorkingCopyState m_state;
    QByteArray m_what;
};

namespace GitService {

// The working copy's unfinished operation and unmerged paths; none when git cannot tell (not a
// working copy, git stuck past the query time limit).
QCoro::Task<std::optional<WorkingCopyState>> workingCopyState(QString directory);

// Throws UnfinishedOperationError when workingCopyState() says a commit must wait.
QCoro::Task<void> requireNoUnfinishedOperation(QString directory);

} // namespace GitService

} // namespace quorvel
