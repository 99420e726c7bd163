#include "model/BranchDiffSummary.h"

namespace quorvel {

QString BranchDiffSummary::displayLabel() const {
    QString base = baseBranch;
    base.remove(QStringLiteral("origin/"));
    return QStringLiteral("Diff to local ") + base;
}

} // namespace quorvel
