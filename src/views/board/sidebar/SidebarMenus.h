#pragma once

#include "model/SnoozeDuration.h"

#include <QList>
#include <QSet>
#include <QString>

namespace quorvel {

// Where a row sits, which decides its menu.
// `workspaceTabs`: the strip of a project's workspaces at the top of its section, not a session.
enum class SidebarRowKind { live, pinned, dismissed, pending, workspaceTabs };

enum class SidebarMenuAction {
    separator,
    rename,
    pin,
    unpin,
    remindAfterSnooze,
    remindAt,
    dismiss,
    restore,
    pinSelection,
    unpinSelection,
    dismissSelection,
    restoreSelection,
    changeIcon,
    restoreAllInProject,
};

struct SidebarMenuItem {
    SidebarMenuAction action = SidebarMenuAction::separator;
    QString title;
    QString symbol;

    bool isSeparator() const { return action == SidebarMenuAction::separator; }
    bool operator==(const SidebarMenuItem&) const = default;
};

// A row's menu acts on the whole selection when two or more keys are selected and the row's own
// key is one of them; otherwise on the row's session alone.
bool menuActsOnSelection(const QString& rowKey, const QSet<QString>& selection);

// The items of a row's context menu, in order; a pending row has none.
QList<SidebarMenuItem> sessionMenuItems(SidebarRowKind kind, const QString& rowKey,
                                        const QSet<QString>& selection, SnoozeDuration snooze);

// The items of a project section header's menu.
QList<SidebarMenuItem> projectHeaderMenuItems(bool showDismissed);

} // namespace quorvel
