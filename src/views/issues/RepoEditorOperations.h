#pragma once

#include "views/common/EditLabelsSheet.h"
#include "views/common/EditMilestonesSheet.h"

#include <QPair>
#include <QString>

#include <optional>

namespace quorvel {

class GitHubService;

// The GitHub work behind the label and milestone editors for one repository, named when the
// editor's presenter opens. Without a repository each operation fails with the unlinked message.
// The callbacks after each success are the presenter's to fill in.
EditLabelsSheet::Operations gitHubLabelOperations(GitHubService* github,
                                                  const std::optional<QPair<QString, QString>>& ownerAndName);
EditMilestonesSheet::Operations
gitHubMilestoneOperations(GitHubService* github, const std::optional<QPair<QString, QString>>& ownerAndName);

} // namespace quorvel
