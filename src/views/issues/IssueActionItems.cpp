#include "views/issues/IssueActionItems.h"

#include "views/issues/IssueFilter.h"

namespace quorvel {

namespace {

IssueActionItem item(IssueAction action) {
    switch (action) {
    case IssueAction::goToSession:
        return {action, QStringLiteral("Go to Session"), QStringLiteral("arrow.right.circle")};
    case IssueAction::switchToBranch:
        return {action, QStringLiteral("Switch to Branch"), QStringLiteral("arrow.triangle.branch")};
    case IssueAction::startSession:
        return {action, QStringLiteral("Start Session"), QStringLiteral("terminal")};
    case IssueAction::startWorking:
        return {action, QStringLiteral("Start Isolated Session"), QStringLiteral("play.fill")};
    case IssueAction::createBranch:
        return {action, QStringLiteral("Create Branch"), QStringLiteral("arrow.triangle.branch")};
    case IssueAction::edit:
        return {action, QStringLiteral("Edit Issue"), QStringLiteral("pencil")};
    case IssueAction::close:
        return {action, QStringLiteral("Close Issue"), QStringLiteral("checkmark.circle")};
    case IssueAction::reopen:
        return {action, QStringLiteral("Reopen Issue"), QStringLiteral("arrow.uturn.left.circle")};
    case IssueAction::copyDescription:
        return {action, QStringLiteral("Copy Description"), QStringLiteral("doc.on.doc")};
    case IssueAction::remindQuick:
        return {action, QString(), QStringLiteral("bell")};
    case IssueAction::remindCustom:
        return {action, QStringLiteral("Remind Me at…"), QStringLiteral("calendar")};
    case IssueAction::openGitHub:
        return {action, QStringLiteral("Open on GitHub"), QStringLiteral("arrow.up.right.square")};
    }
    return {};
}

IssueActionItem divider() {
    return {};
}

bool isOpen(const GitHubIssue& issue) {
    return issue.state == QLatin1String("open");
}

bool isClosed(const GitHubIssue& issue) {
    return issue.state == QLatin1String("closed");
}

// Edit, close or reopen, and copy: the middle of both lists.
void appendIssueItems(QList<IssueActionItem>& items, const GitHubIssue& issue) {
    items.append(item(IssueAction::edit));
    if (isOpen(issue))
        items.append(item(IssueAction::close));
    if (isClosed(issue))
        items.append(item(IssueAction::reopen));
    if (!trimmedDescription(issue).isEmpty())
        items.append(item(IssueAction::copyDescription));
}

} // namespace

QList<IssueActionItem> issueWorkGroup(const GitHubIssue& issue, const std::optional<IssueWorkLink>& link) {
    QList<IssueActionItem> items;
    const bool open = isOpen(issue);
    const auto startItems = [&] {
        if (open) {
            items.append(item(IssueAction::startSession));
            items.append(item(IssueAction::startWorking));
        }
    };
    if (link && link->sessionID && !link->sessionID->isEmpty()) {
        items.append(item(IssueAction::goToSession));
        if (link->branchName)
            items.append(item(IssueAction::switchToBranch));
    } else if (link && link->branchName) {
        startItems();
        items.append(item(IssueAction::switchToBranch));
    } else if (link) {
        startItems();
    } else if (open) {
        startItems();
        items.append(item(IssueAction::createBranch));
    }
    return items;
}

QList<IssueActionItem> issueContextMenuItems(const GitHubIssue& issue,
                                             const std::optional<IssueWorkLink>& link,
                                             SnoozeDuration snooze) {
    QList<IssueActionItem> items = issueWorkGroup(issue, link);
    items.append(divider());
    appendIssueItems(items, issue);
    items.append(divider());
    IssueActionItem quick = item(IssueAction::remindQuick);
    quick.title = QStringLiteral("Remind Me (") + snoozeLabel(snooze) + QLatin1Char(')');
    items.append(quick);
    items.append(item(IssueAction::remindCustom));
    items.append(divider());
    items.append(item(IssueAction::openGitHub));
    return items;
}

QList<IssueActionItem> issuePopoverItems(const GitHubIssue& issue, const std::optional<IssueWorkLink>& link) {
    QList<IssueActionItem> items = issueWorkGroup(issue, link);
    appendIssueItems(items, issue);
    items.append(item(IssueAction::openGitHub));
    return items;
}

} // namespace quorvel
