#pragma once

#include <QList>
#include <QString>

namespace quorvel {

// What a working copy changes against a base branch, plus its uncommitted changes.
struct BranchDiffSummary {
    struct FileChange {
        enum class Status { added, modified, deleted, renamed };

        QString path; // as git reports it, relative to the working copy
        Status status = Status::modified;

        bool operator==(const FileChange&) const = default;
    };

    QString baseBranch;
    QList<FileChange> files;
    qint64 totalAdditions = 0;
    qint64 totalDeletions = 0;
    QList<FileChange> uncommittedFiles;
    qint64 uncommittedAdditions = 0;
    qint64 uncommittedDeletions = 0;

    // "Diff to local " and the base branch with every "origin/" removed.
    QString displayLabel() const;
};

} // namespace quorvel
