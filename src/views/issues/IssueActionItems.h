#pragma once

#include "model/GitHubIssue.h"
#include "model/IssueWorkLink.h"
#include "model/SnoozeDuration.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// The actions an issue row offers, in its context menu and its action popover.
enum class IssueAction {
    goToSession,
    switchToBranch,
    startSession,
    startWorking,
    createBranch,
    edit,
    close,
    reopen,
    copyDescription,
    remindQuick,
    remindCustom,
    openGitHub,
};

struct IssueActionItem {
    // none: a divider
    std::optional<IssueAction> action;
    QString title;
    QString symbol;

    bool isDivider() const { return !action.has_value(); }
    bool operator==(const IssueActionItem&) const = default;
};

// The first items of both lists: go to the linked session, or start work.
QList<IssueActionItem> issueWorkGroup(const GitHubIssue& issue, const std::optional<IssueWorkLink>& link);
QList<IssueActionItem> issueContextMenuItems(const GitHubIssue& issue,
                                             const std::optional<IssueWorkLink>& link, SnoozeDuration snooze);
// No dividers and no reminders.
QList<IssueActionItem> issuePopoverItems(const GitHubIssue& issue, const std::optional<IssueWorkLink>& link);

} // namespace quorvel
