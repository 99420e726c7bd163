#pragma once

#include "views/common/EditLabelsSheet.h"
#include "views/common/EditMilestonesSheet.h"

#include <QString>

namespace quorvel {

class GitHubService;

// The GitHub work behind the label and milestone sheets opened from an inline editor, for the
// repository `repoFullName`. A name that is not exactly owner and repository fails each request
// with status 400 before anything is sent. The callbacks after a success are the caller's.
EditLabelsSheet::Operations planLabelOperations(GitHubService* github, const QString& repoFullName);
EditMilestonesSheet::Operations planMilestoneOperations(GitHubService* github, const QString& repoFullName);

} // namespace quorvel
