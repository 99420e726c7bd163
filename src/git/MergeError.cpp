#include "git/MergeError.h"

#include <utility>

namespace quorvel {

MergeError::MergeError(Kind kind, QString branchName)
    : m_kind(kind)
    , m_branchName(std::move(branchName)) {
    m_what = description().toUtf8();
}

MergeError MergeError::alreadyOnDefaultBranch(QString branchName) {
    return MergeError(Kind::alreadyOnDefaultBranch, std::move(branchName));
}

MergeError MergeError::uncommittedChanges() {
    return MergeError(Kind::uncommittedChanges, {});
}

MergeError MergeError::mergeConflict() {
    return MergeError(Kind::mergeConflict, {});
}

QString MergeError::description() const {
    switch (m_kind) {
    case Kind::alreadyOnDefaultBranch:
        return QStringLiteral("You are already on ") + m_branchName +
               QStringLiteral(". Switch to a feature branch first.");
    case Kind::uncommittedChanges:
        return QStringLiteral("You have uncommitted changes. Commit or stash them before merging.");
    case Kind::mergeConflict:
        return QStringLiteral(
            "Merge conflicts were found. Resolve them in your git client, then commit the result.");
    }
    return {};
}

} // namespace quorvel
