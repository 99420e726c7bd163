#include "views/board/sidebar/SidebarMenus.h"

namespace quorvel {

namespace {

SidebarMenuItem item(SidebarMenuAction action, const QString& title, const char* symbol) {
    return {action, title, QString::fromLatin1(symbol)};
}

SidebarMenuItem separator() {
    return {};
}

QString counted(const char* verb, qsizetype count) {
    return QString::fromLatin1(verb) + QLatin1Char(' ') + QString::number(count) +
           QStringLiteral(" Sessions");
}

} // namespace

bool menuActsOnSelection(const QString& rowKey, const QSet<QString>& selection) {
    return selection.size() >= 2 && selection.contains(rowKey);
}

QList<SidebarMenuItem> sessionMenuItems(SidebarRowKind kind, const QString& rowKey,
                                        const QSet<QString>& selection, SnoozeDuration snooze) {
    using A = SidebarMenuAction;
    const qsizetype n = selection.size();
    const QString remind = QStringLiteral("Remind Me (") + snoozeLabel(snooze) + QLatin1Char(')');
    const bool whole = menuActsOnSelection(rowKey, selection);
    switch (kind) {
    case SidebarRowKind::live:
        if (whole)
            return {item(A::pinSelection, counted("Pin", n), "pin"),
                    item(A::dismissSelection, counted("Dismiss", n), "xmark.circle")};
        return {item(A::rename, QStringLiteral("Rename…"), "pencil"),
                item(A::pin, QStringLiteral("Pin"), "pin"),
                separator(),
                item(A::remindAfterSnooze, remind, "bell"),
                item(A::remindAt, QStringLiteral("Remind Me at…"), "calendar"),
                separator(),
                item(A::dismiss, QStringLiteral("Dismiss"), "xmark.circle")};
    case SidebarRowKind::pinned:
        if (whole)
            return {item(A::unpinSelection, counted("Unpin", n), "pin.slash"), separator(),
                    item(A::dismissSelection, counted("Dismiss", n), "xmark.circle")};
        return {item(A::rename, QStringLiteral("Rename…"), "pencil"),
                separator(),
                item(A::unpin, QStringLiteral("Unpin"), "pin.slash"),
                separator(),
                item(A::remindAfterSnooze, remind, "bell"),
                item(A::remindAt, QStringLiteral("Remind Me at…"), "calendar"),
                separator(),
                item(A::dismiss, QStringLiteral("Dismiss"), "xmark.circle")};
    case SidebarRowKind::dismissed:
        if (whole)
            return {item(A::restoreSelection, counted("Restore", n), "arrow.uturn.backward.circle")};
        return {item(A::restore, QStringLiteral("Restore"), "arrow.uturn.backward.circle")};
    case SidebarRowKind::pending:
    case SidebarRowKind::workspaceTabs:
        return {};
    }
    return {};
}

QList<SidebarMenuItem> projectHeaderMenuItems(bool showDismissed) {
    using A = SidebarMenuAction;
    QList<SidebarMenuItem> items{item(A::changeIcon, QStringLiteral("Change Icon…"), "face.smiling")};
    if (showDismissed) {
        items.append(separator());
        items.append(item(A::restoreAllInProject, QStringLiteral("Restore All Dismissed Sessions"),
                          "arrow.uturn.backward.circle"));
    }
    return items;
}

} // namespace quorvel
