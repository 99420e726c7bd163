#pragma once

#include "model/BoardMode.h"
#include "model/GitToast.h"
#include "model/PlanItem.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

// The section of the daily plan that holds the keyboard selection.
enum class PlanSection { active, achieved, backlog };

// What the main menu needs of the focused window's daily plan.
class PlanCommandTarget {
public:
    virtual ~PlanCommandTarget() = default;
    virtual std::optional<QUuid> selectedItemID() const = 0;
    virtual std::optional<PlanSection> selectedSection() const = 0;
    virtual std::optional<qint64> selectedBacklogIssueID() const = 0;
    virtual QList<PlanItem> todayItems() const = 0;
    virtual void setTodayItems(const QList<PlanItem>& items) = 0;
    virtual void moveItem(const QUuid& id, int offset) = 0;
    // Requests the plan screen acts on (it clears them when it does).
    virtual void setBacklogAddSelectedIssueID(std::optional<qint64> issueNumber) = 0;
    virtual void setCircleActionRequestedForID(std::optional<QUuid> id) = 0;
};

// What the main menu needs of the focused window's git toolbar state: its banner.
class ToastTarget {
public:
    virtual ~ToastTarget() = default;
    virtual void showToast(const QString& message, GitToast::Style style, double seconds) = 0;
};

// A two-way binding of the focused board window's mode.
struct BoardModeBinding {
    std::function<BoardMode()> get;
    std::function<void(BoardMode)> set;
};

// What the focused board window publishes for the main menu; everything is absent while no board
// window has the focus. The plan entries exist only while the window shows its plan.
struct FocusedValues {
    std::optional<BoardModeBinding> boardMode;
    PlanCommandTarget* planViewModel = nullptr;
    ToastTarget* toasts = nullptr;
    std::function<void()> createIssueAction;
    std::function<void()> newSessionAction;
};

enum class MenuCommand {
    plan,
    sessions,
    newItem,
    advanceItem,
    moveItemUp,
    moveItemDown,
    removeFromFocus,
    openInGitHub,
    copyIssueLink,
};

// One item of the main menu's board commands, in menu order.
struct MenuItemSpec {
    MenuCommand command;
    QString menuTitle; // "View", "File" or "Plan"
    QString title;
    QKeySequence shortcut;
    bool separatorBefore = false;
};

const QList<MenuItemSpec>& boardMenuItems();

// The plan item the plan's keyboard selection names among today's items, if any.
std::optional<PlanItem> selectedPlanItem(const FocusedValues& values);
// "<web host>/<owner>/<name>/issues/<number>".
QString issueAddress(const PlanItem& item, const QUrl& webBase = QUrl(QStringLiteral("https://github.com")));

bool isCommandEnabled(MenuCommand command, const FocusedValues& values);

// The places a command reaches outside the window (tests give their own).
struct MenuEnvironment {
    std::function<void(const QUrl&)> openUrl;
    std::function<void(const QString&)> copyText;
    QUrl webBase = QUrl(QStringLiteral("https://github.com"));

    // The desktop's URL handler and the clipboard.
    static MenuEnvironment desktop();
};

// Runs the command on the focused values; a command that finds nothing to act on does nothing.
void performCommand(MenuCommand command, const FocusedValues& values, const MenuEnvironment& environment);

} // namespace quorvel
