#pragma once

#include "app/MainMenuCommands.h"
#include "app/QuorvelBoardViewModel.h"

#include <QMainWindow>

#include <functional>

namespace quorvel {

class MenuBarViewModel;

// The board window "quorvel-board": its own board view model (sharing the application's issue
// work links), its board mode and the main menu's board commands. The panes are added by the
// board's own views.
class BoardWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr auto kWindowId = "quorvel-board";

    BoardWindow(MenuBarViewModel* coordinator, std::function<void(const QString&)> openWindow,
                QWidget* parent = nullptr);

    QuorvelBoardViewModel* boardViewModel() const { return m_boardViewModel; }
    BoardMode boardMode() const { return m_boardMode; }
    void setBoardMode(BoardMode mode);

    // What this window publishes to the main menu while it has the focus.
    FocusedValues focusedValues();
    // The content sets the two actions behind "New…" and the plan state while it shows the plan.
    void setCreateIssueAction(std::function<void()> action) { m_createIssueAction = std::move(action); }
    void setNewSessionAction(std::function<void()> action) { m_newSessionAction = std::move(action); }
    // The plan screen publishes its plan and banner while it is shown, and none when it goes.
    void setPlanValues(PlanCommandTarget* plan, ToastTarget* toasts);

    // Re-evaluates which menu items can act now.
    void updateCommandStates();

signals:
    void boardModeChanged();

protected:
    bool event(QEvent* event) override;

private:
    void buildMenus(const std::function<void(const QString&)>& openWindow);

    MenuBarViewModel* m_coordinator;
    QuorvelBoardViewModel* m_boardViewModel;
    BoardMode m_boardMode;
    std::function<void()> m_createIssueAction;
    std::function<void()> m_newSessionAction;
    PlanCommandTarget* m_plan = nullptr;
    ToastTarget* m_toasts = nullptr;
    QList<QPair<MenuCommand, QAction*>> m_commandActions;
};

} // namespace quorvel
