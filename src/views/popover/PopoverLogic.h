#pragma once

#include "model/AgentSession.h"
#include "model/GitHubPR.h"
#include "model/Project.h"
#include "model/ProjectLink.h"
#include "model/Provider.h"
#include "model/ReminderTarget.h"
#include "model/SnoozeDuration.h"
#include "views/common/Palette.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// What the tray popover shows and decides, apart from its widgets.
namespace quorvel::popover {

inline constexpr int kWidth = 380;
inline constexpr int kMaximumHeight = 600;
// Between the anchor and the popover.
inline constexpr int kAnchorGap = 4;

// Where the popover of `size` goes: below the tray icon when it fits under it, else above it,
// centred on it and kept inside the available area. Without the icon's place (the tray protocol
// gives none) the pointer stands for it.
QRect placement(const std::optional<QRect>& anchor, const QPoint& pointer, const QSize& size,
                const QRect& available);

// "N sessions", the same text for every N.
QString sessionCountText(qsizetype count);

QString providerName(Provider provider);
Provider otherProvider(Provider provider);

// The provider badge of the header.
struct ProviderBadgeLook {
    QString text;
    QColor tint;
    QString accessibleName;
    QString accessibleHint;
    QString toolTip;
};
ProviderBadgeLook providerBadgeLook(Provider shown);

// The agent the empty list names: the filter's agent, or "Claude Code" when only Claude is used.
QString emptyStateAgentName(ProviderMode mode, Provider filter);
QString emptyStateTitle(const QString& agentName);
QString emptyStateMessage(const QString& agentName);

// The last component of a project path, upper-cased.
QString folderName(const QString& path);
// The icon (when icons are shown), the folder name of the project at `path` and its number of
// sessions.
QString projectPillTitle(const QString& path, qsizetype sessions, const std::optional<QString>& icon);

// How a session's title is drawn: the identifier fallback in a tertiary monospaced italic, any
// other generated title in a secondary italic, a title of the user's or an issue's upright.
struct TitleStyle {
    bool fallback = false;
    bool italic = false;
    bool monospaced = false;
    ColorName color = ColorName::primary;

    bool operator==(const TitleStyle&) const = default;
};
TitleStyle sessionTitleStyle(bool generated, const QString& title);

// The items of a session row's menu, in order.
struct MenuEntry {
    enum class Action { resume, rename, remindLater, remindAt, dismiss, divider };
    Action action;
    QString text;
    QString symbol;

    bool operator==(const MenuEntry&) const = default;
};
QList<MenuEntry> sessionRowMenu(SnoozeDuration snooze);

// The reminder target of a session row.
ReminderTarget sessionReminderTarget(const AgentSession& session, const QString& title);

// The branch the project card shows: the chosen workspace's while worktrees are on and the
// project has two or more, else the project link's.
std::optional<QString> cardBranch(const Project& project, bool showWorktrees,
                                  const QString& selectedWorkspaceID, const std::optional<ProjectLink>& link);

// "#42 draft": the number and the status in lower case.
QString pullRequestLabel(const GitHubPR& pull);

} // namespace quorvel::popover
