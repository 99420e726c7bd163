#include "views/popover/PopoverLogic.h"

#include "model/EnumCoding.h"

#include <QFileInfo>

#include <algorithm>

namespace quorvel::popover {

QRect placement(const std::optional<QRect>& anchor, const QPoint& pointer, const QSize& size,
                const QRect& available) {
    const QRect at = anchor && anchor->isValid() ? *anchor : QRect(pointer, QSize(1, 1));
    QRect target(QPoint(), size);
    const int roomBelow = available.bottom() - at.bottom() - kAnchorGap;
    const int roomAbove = at.top() - available.top() - kAnchorGap;
    if (roomBelow >= size.height() || roomBelow >= roomAbove)
        target.moveTop(at.bottom() + 1 + kAnchorGap);
    else
        target.moveBottom(at.top() - 1 - kAnchorGap);
    target.moveLeft(at.center().x() - size.width() / 2);
    // Inside the available area; where it cannot fit, its top left corner is.
    target.moveLeft(
        std::max(available.left(), std::min(target.left(), available.right() + 1 - size.width())));
    target.moveTop(std::max(available.top(), std::min(target.top(), available.bottom() + 1 - size.height())));
    return target;
}

QString sessionCountText(qsizetype count) {
    return QStringLiteral("%1 sessions").arg(count);
}

QString providerName(Provider provider) {
    return provider == Provider::codex ? QStringLiteral("Codex") : QStringLiteral("Claude");
}

Provider otherProvider(Provider provider) {
    return provider == Provider::claude ? Provider::codex : Provider::claude;
}

ProviderBadgeLook providerBadgeLook(Provider shown) {
    ProviderBadgeLook look;
    if (shown == Provider::codex) {
        look.text = QStringLiteral("Cx");
        look.tint = QColor::fromRgbF(0.06f, 0.64f, 0.50f);
    } else {
        look.text = QStringLiteral("Cl");
        look.tint = QColor::fromRgbF(0.85f, 0.47f, 0.34f);
    }
    const QString other = providerName(otherProvider(shown));
    look.accessibleName = QStringLiteral("Showing ") + providerName(shown) + QStringLiteral(" sessions");
    look.accessibleHint = QStringLiteral("Tap to switch to ") + other;
    look.toolTip = QStringLiteral("Switch to ") + other;
    return look;
}

QString emptyStateAgentName(ProviderMode mode, Provider filter) {
    if (mode == ProviderMode::claude)
        return QStringLiteral("Claude Code");
    return providerName(filter);
}

QString emptyStateTitle(const QString& agentName) {
    return QStringLiteral("No %1 sessions detected").arg(agentName);
}

QString emptyStateMessage(const QString& agentName) {
    return QStringLiteral("Start a %1 session and it will appear here.").arg(agentName);
}

QString folderName(const QString& path) {
    return QFileInfo(path).fileName().toUpper();
}

QString projectPillTitle(const QString& path, qsizetype sessions, const std::optional<QString>& icon) {
    const QString rest = folderName(path) + QLatin1Char(' ') + QString::number(sessions);
    return icon ? *icon + QLatin1Char(' ') + rest : rest;
}

TitleStyle sessionTitleStyle(bool generated, const QString& title) {
    TitleStyle style;
    style.fallback = generated && title.startsWith(QLatin1String("Session "));
    style.italic = generated;
    style.monospaced = style.fallback;
    style.color = style.fallback ? ColorName::tertiary
                  : generated    ? ColorName::secondary
                                 : ColorName::primary;
    return style;
}

QList<MenuEntry> sessionRowMenu(SnoozeDuration snooze) {
    using A = MenuEntry::Action;
    return {
        {A::resume, QStringLiteral("Resume Session"), QStringLiteral("play.fill")},
        {A::rename, QStringLiteral("Rename…"), QStringLiteral("pencil")},
        {A::divider, {}, {}},
        {A::remindLater, QStringLiteral("Remind Me (") + snoozeLabel(snooze) + QLatin1Char(')'),
         QStringLiteral("bell")},
        {A::remindAt, QStringLiteral("Remind Me at…"), QStringLiteral("calendar")},
        {A::divider, {}, {}},
        {A::dismiss, QStringLiteral("Dismiss"), QStringLiteral("xmark.circle")},
    };
}

ReminderTarget sessionReminderTarget(const AgentSession& session, const QString& title) {
    ReminderTarget::Session target;
    target.id = session.id;
    target.title = title;
    target.projectName = folderName(session.projectPath);
    target.projectPath = session.projectPath;
    return ReminderTarget{target};
}

std::optional<QString> cardBranch(const Project& project, bool showWorktrees,
                                  const QString& selectedWorkspaceID,
                                  const std::optional<ProjectLink>& link) {
    if (showWorktrees && project.workspaces.size() >= 2) {
        const auto chosen = std::find_if(project.workspaces.begin(), project.workspaces.end(),
                                         [&](const Workspace& w) { return w.id == selectedWorkspaceID; });
        if (chosen != project.workspaces.end() && chosen->currentBranch)
            return chosen->currentBranch;
    }
    if (link && link->branch)
        return link->branch;
    return std::nullopt;
}

QString pullRequestLabel(const GitHubPR& pull) {
    return QLatin1Char('#') + QString::number(pull.number) + QLatin1Char(' ') +
           rawValue(pull.status()).toLower();
}

} // namespace quorvel::popover
