#pragma once

#include "model/GitHubIssue.h"
#include "model/GitHubPR.h"

#include <QString>

#include <optional>

namespace quorvel {

// What a project or workspace folder is linked to: its current branch, that branch's issue and
// its pull request.
struct ProjectLink {
    std::optional<QString> branch;
    std::optional<GitHubIssue> issue;
    std::optional<GitHubPR> pullRequest;
};

} // namespace quorvel
