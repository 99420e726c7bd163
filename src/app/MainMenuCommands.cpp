#include "app/MainMenuCommands.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace quorvel {

const QList<MenuItemSpec>& boardMenuItems() {
    // Command-key shortcuts become Ctrl+Shift, so the embedded terminal keeps every plain Ctrl key.
    static const QList<MenuItemSpec> items = {
        {MenuCommand::plan, QStringLiteral("View"), QStringLiteral("Plan"),
         QKeySequence(QStringLiteral("Ctrl+Shift+1"))},
        {MenuCommand::sessions, QStringLiteral("View"), QStringLiteral("Sessions"),
         QKeySequence(QStringLiteral("Ctrl+Shift+2"))},
        {MenuCommand::newItem, QStringLiteral("File"), QStringLiteral("New…"),
         QKeySequence(QStringLiteral("Ctrl+Shift+N"))},
        {MenuCommand::advanceItem, QStringLiteral("Plan"), QStringLiteral("Advance Item"),
         QKeySequence(QStringLiteral("Ctrl+Shift+Return"))},
        {MenuCommand::moveItemUp, QStringLiteral("Plan"), QStringLiteral("Move Item Up"),
         QKeySequence(QStringLiteral("Ctrl+Shift+Alt+Up")), true},
        {MenuCommand::moveItemDown, QStringLiteral("Plan"), QStringLiteral("Move Item Down"),
         QKeySequence(QStringLiteral("Ctrl+Shift+Alt+Down"))},
        {MenuCommand::removeFromFocus, QStringLiteral("Plan"), QStringLiteral("Remove from Focus"),
         QKeySequence(Qt::Key_Backspace), true},
        {MenuCommand::openInGitHub, QStringLiteral("Plan"), QStringLiteral("Open in GitHub"),
         QKeySequence(QStringLiteral("Ctrl+Shift+O")), true},
        {MenuCommand::copyIssueLink, QStringLiteral("Plan"), QStringLiteral("Copy Issue Link"),
         QKeySequence()},
    };
    return items;
}

std::optional<PlanItem> selectedPlanItem(const FocusedValues& values) {
    if (!values.planViewModel)
        return std::nullopt;
    const auto id = values.planViewModel->selectedItemID();
    if (!id)
        return std::nullopt;
    for (const PlanItem& item : values.planViewModel->todayItems())
        if (item.id == *id)
            return item;
    return std::nullopt;
}

QString issueAddress(const PlanItem& item, const QUrl& webBase) {
    QString base = webBase.toString(QUrl::StripTrailingSlash);
    return base + QLatin1Char('/') + item.repoFullName + QStringLiteral("/issues/") +
           QString::number(item.issueNumber);
}

bool isCommandEnabled(MenuCommand command, const FocusedValues& values) {
    PlanCommandTarget* plan = values.planViewModel;
    switch (command) {
    case MenuCommand::plan:
    case MenuCommand::sessions:
    case MenuCommand::newItem:
        return values.boardMode.has_value();
    case MenuCommand::advanceItem:
        if (!plan)
            return false;
        if (plan->selectedSection() == PlanSection::backlog && plan->selectedBacklogIssueID())
            return true;
        return plan->selectedItemID().has_value();
    case MenuCommand::moveItemUp:
    case MenuCommand::moveItemDown:
    case MenuCommand::removeFromFocus:
    case MenuCommand::openInGitHub:
    case MenuCommand::copyIssueLink:
        return plan && plan->selectedItemID().has_value();
    }
    return false;
}

MenuEnvironment MenuEnvironment::desktop() {
    MenuEnvironment environment;
    environment.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    environment.copyText = [](const QString& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
    };
    return environment;
}

void performCommand(MenuCommand command, const FocusedValues& values, const MenuEnvironment& environment) {
    PlanCommandTarget* plan = values.planViewModel;
    switch (command) {
    case MenuCommand::plan:
    case MenuCommand::sessions:
        if (values.boardMode && values.boardMode->set)
            values.boardMode->set(command == MenuCommand::plan ? BoardMode::plan : BoardMode::sessions);
        return;
    case MenuCommand::newItem: {
        if (!values.boardMode || !values.boardMode->get)
            return;
        const auto& action = values.boardMode->get() == BoardMode::sessions ? values.newSessionAction
                                                                            : values.createIssueAction;
        if (action)
            action();
        return;
    }
    case MenuCommand::advanceItem:
        if (!plan)
            return;
        if (plan->selectedSection() == PlanSection::backlog)
            if (const auto issue = plan->selectedBacklogIssueID()) {
                plan->setBacklogAddSelectedIssueID(issue);
                return;
            }
        if (const auto id = plan->selectedItemID())
            plan->setCircleActionRequestedForID(id);
        return;
    case MenuCommand::moveItemUp:
    case MenuCommand::moveItemDown:
        if (plan)
            if (const auto id = plan->selectedItemID())
                plan->moveItem(*id, command == MenuCommand::moveItemUp ? -1 : 1);
        return;
    case MenuCommand::removeFromFocus: {
        const auto item = selectedPlanItem(values);
        if (!item || item->status != PlanItemStatus::focused)
            return;
        QList<PlanItem> items = plan->todayItems();
        items.removeIf([&](const PlanItem& other) { return other.id == item->id; });
        plan->setTodayItems(items);
        return;
    }
    case MenuCommand::openInGitHub: {
        const auto item = selectedPlanItem(values);
        if (!item)
            return;
        const QUrl url(issueAddress(*item, environment.webBase), QUrl::StrictMode);
        if (url.isValid() && environment.openUrl)
            environment.openUrl(url);
        return;
    }
    case MenuCommand::copyIssueLink: {
        const auto item = selectedPlanItem(values);
        if (!item)
            return;
        if (environment.copyText)
            environment.copyText(issueAddress(*item, environment.webBase));
        if (values.toasts)
            values.toasts->showToast(QStringLiteral("Copied"), GitToast::Style::success, 2.5);
        return;
    }
    }
}

} // namespace quorvel
