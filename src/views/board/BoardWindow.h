#pragma once

#include "app/MainMenuCommands.h"
#include "app/QuorvelBoardViewModel.h"
#include "model/AnalyticsSignal.h"
#include "model/ReminderTarget.h"
#include "model/SettingsKeys.h"
#include "terminal/EmbeddedTerminalManager.h"
#include "views/board/BoardCallbacks.h"
#include "views/board/BoardLookups.h"
#include "views/board/NewWorktreeSheet.h"

#include <QDialog>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <optional>

class QLineEdit;
class QSplitter;
class QStackedWidget;

namespace quorvel {

class BoardToolbar;
class GitActionsState;
class GitToolbar;
class GitStatusWatcher;
class MenuBarViewModel;
class PaneFocus;
struct FocusPane;
class WorkingCopyBranch;
class SessionPane;
class SidebarView;

// The board window "quorvel-board": the sidebar column beside either the daily plan or the
// sessions detail (the session pane, a divider and the issues inspector), the toolbar, and the
// window's sheets and alerts. It owns its board view model, its git actions state and its git
// status, keeps its selection and terminals in step with the session monitor (a launch is
// promoted to the agent's session with its terminal moved, never restarted), picks up what the
// rest of the app asks it to show (a session, a reminder) and publishes its mode and actions to
// the main menu while it has the focus.
class BoardWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr auto kWindowId = "quorvel-board";

    // Where the window reaches outside itself (tests give their own).
    struct Environment {
        std::function<void(AnalyticsSignal)> sendSignal;
        static Environment desktop();
    };

    BoardWindow(MenuBarViewModel* coordinator, std::function<void(const QString&)> openWindow,
                QWidget* parent = nullptr);
    BoardWindow(MenuBarViewModel* coordinator, std::function<void(const QString&)> openWindow,
                Environment environment, QWidget* parent = nullptr);
    ~BoardWindow() override;

    MenuBarViewModel* coordinator() const { return m_coordinator; }
    QuorvelBoardViewModel* boardViewModel() const { return m_boardViewModel; }
    GitActionsState* gitActionsState() const { return m_gitActionsState; }
    GitStatusWatcher* gitStatus() const { return m_gitStatus; }
    WorkingCopyBranch* workingCopyBranch() const { return m_workingCopyBranch; }
    BoardMode boardMode() const { return m_boardMode; }
    void setBoardMode(BoardMode mode);
    bool showCalendarPane() const { return m_showCalendarPane; }
    void setShowCalendarPane(bool show);
    const std::optional<ReminderTarget>& reminderTarget() const { return m_reminderTarget; }
    void setReminderTarget(const std::optional<ReminderTarget>& target);
    bool showCreateIssueSheet() const { return m_showCreateIssueSheet; }
    void setShowCreateIssueSheet(bool show);
    // The plan's search text ("Filter issues").
    QString planFilterQuery() const;

    // The board's view of the selection, read now.
    BoardSelection selection() const;
    // The project the issues inspector shows.
    const std::optional<Project>& selectedBoardProject() const { return m_selectedBoardProject; }

    // What this window publishes to the main menu while it has the focus.
    FocusedValues focusedValues();
    // Overrides the actions behind "New…" (the board sets its own at construction).
    void setCreateIssueAction(std::function<void()> action) { m_createIssueAction = std::move(action); }
    void setNewSessionAction(std::function<void()> action) { m_newSessionAction = std::move(action); }
    // The plan screen publishes its plan while it is shown, and none when it goes.
    void setPlanCommandTarget(PlanCommandTarget* plan);
    // Re-evaluates which menu items can act now.
    void updateCommandStates();

    // ---- new work ----
    // "New…" in Sessions mode: a new session in the current project's chosen workspace, or, with
    // no current project, in a folder the user picks.
    void startNewSession();
    // Asks for a folder (without blocking) and starts a new session there.
    void openDirectory();
    QFileDialog* directoryDialog() const { return m_directoryDialog; }

    // ---- creating issues ----
    // The sheet's inputs: the linked repositories of the monitored projects and their cached
    // labels and milestones; saving creates the issue and adds it to today's plan.
    CreateIssueSheetInputs createIssueSheetInputs();
    QCoro::Task<void> saveNewIssue(NewIssueRequest request);

    // ---- reminders ----
    // Schedules the reminder notification and, while syncing is on, writes it into the user's
    // task list; a refusal of the task list is shown.
    void saveReminder(const ReminderTarget& target, const QDateTime& date,
                      const std::optional<QString>& note);

    // ---- places the other areas fill ----
    // The sidebar (the board's own until replaced).
    SidebarView* sidebarView() const;
    void setSidebar(QWidget* sidebar);
    void setInspector(QWidget* inspector);
    void setPlanView(QWidget* plan);
    void setToastOverlay(QWidget* overlay);
    QWidget* gitToolbarSlot() const;
    GitToolbar* gitToolbar() const { return m_gitToolbar; }
    void setGitSheetFactory(GitSheetFactory factory) { m_gitSheetFactory = std::move(factory); }
    void setCreateIssueSheetFactory(CreateIssueSheetFactory factory) {
        m_createIssueSheetFactory = std::move(factory);
    }

    void setPlanCallbacks(BoardPlanCallbacks plan) { m_plan = std::move(plan); }
    // Runs the plan's session linking and closed-issue pass now (for a plan set after the start).
    void runPlanPasses();
    // Links today's plan items to the monitor's sessions that mention them (cheap when neither
    // changed since the last pass).
    void linkPlanToSessions();

    // ---- what is on screen (views and tests) ----
    SessionPane* sessionPane() const { return m_sessionPane; }
    BoardToolbar* toolbar() const { return m_toolbar; }
    QSplitter* splitter() const { return m_splitter; }
    QWidget* sidebarColumn() const { return m_sidebarColumn; }
    QWidget* inspectorColumn() const { return m_inspectorColumn; }
    QStackedWidget* detail() const { return m_detail; }
    QWidget* planPage() const { return m_planPage; }
    QWidget* sessionsPage() const { return m_sessionsPage; }
    QLineEdit* planFilterField() const { return m_planFilter; }
    NewWorktreeSheet* newWorktreeSheet() const { return m_worktreeSheet; }
    QDialog* reminderSheet() const { return m_reminderSheet; }
    QDialog* createIssueSheet() const { return m_createIssueSheet; }
    QDialog* gitSheet(GitSheetKind kind) const { return m_gitSheets[int(kind)]; }
    QMessageBox* runFailedAlert() const { return m_runFailedAlert; }
    QMessageBox* errorAlert() const { return m_errorAlert; }
    QMessageBox* mergeConflictAlert() const { return m_mergeConflictAlert; }
    QMessageBox* reminderErrorAlert() const { return m_reminderErrorAlert; }

    // ---- the keyboard ----
    // The user chose the session of terminal `key` (a click, Return on its row, a resume): its
    // terminal takes the keys now, or when it is shown. No other terminal takes them unasked.
    void focusTerminalWhenShown(const QString& key);
    // F6 and Shift+F6: the focus moves to the next or previous pane (sidebar, centre, issues or
    // calendar).
    void focusNextPane();
    void focusPreviousPane();
    // The panes shown now, in the order F6 visits them.
    QList<FocusPane> focusPanes() const;

    // Applies every pending change to the panes now (they follow on the next turn of the event
    // loop anyway).
    void updateContent();

signals:
    void boardModeChanged();
    void showCalendarPaneChanged();
    void reminderTargetChanged();
    void showCreateIssueSheetChanged();
    void selectedBoardProjectChanged();
    void planFilterQueryChanged();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildLayout();
    void buildMenus(const std::function<void(const QString&)>& openWindow);
    void connectHandlers();
    void scheduleUpdate();

    void boardDidAppear();
    void handleResumeRequest();
    void handleReminderRequest();
    void reactToMonitorRefresh();
    void reactToTerminalEnd(const QString& key, const TerminalExit& exit);
    // A launch given up after its agent failed says why: its command, exit status and last lines.
    void reportGivenUpLaunch(const QString& terminalKey);
    void runAutoLink();
    void syncPlanWithClosedIssues();
    void publishIssueTitles();

    void presentWorktreeSheet();
    void presentReminderSheet();
    void presentCreateIssueSheet();
    void presentGitSheet(GitSheetKind kind);
    void installGitArea();
    void updateGitToolbar(const BoardSelection& current, const QList<GitHubPR>& openPRs);
    void presentRunFailed();
    void presentError();
    void presentMergeConflict();
    std::optional<QString> repoFullNameForPath(const QString& path) const;
    static QCoro::Task<void> saveNewIssueIn(QPointer<BoardWindow> window, NewIssueRequest request);
    QCoro::Task<void> saveReminderTask(ReminderTarget target, QDateTime date, std::optional<QString> note);
    void presentReminderError(const QString& message);

    MenuBarViewModel* m_coordinator;
    Environment m_environment;
    std::function<void(const QString&)> m_openWindow;
    QuorvelBoardViewModel* m_boardViewModel;
    GitActionsState* m_gitActionsState;
    GitStatusWatcher* m_gitStatus;
    WorkingCopyBranch* m_workingCopyBranch;
    GitToolbar* m_gitToolbar = nullptr;
    BoardMode m_boardMode;
    bool m_showCalendarPane = true;
    std::optional<ReminderTarget> m_reminderTarget;
    bool m_showCreateIssueSheet = false;
    std::optional<Project> m_selectedBoardProject;
    bool m_updateScheduled = false;

    std::function<void()> m_createIssueAction;
    std::function<void()> m_newSessionAction;
    PlanCommandTarget* m_planTarget = nullptr;
    QList<QPair<MenuCommand, QAction*>> m_commandActions;

    GitSheetFactory m_gitSheetFactory;
    CreateIssueSheetFactory m_createIssueSheetFactory;

    BoardPlanCallbacks m_plan;

    QSplitter* m_splitter = nullptr;
    QWidget* m_sidebarColumn = nullptr;
    QWidget* m_sidebar = nullptr;
    QStackedWidget* m_detail = nullptr;
    QWidget* m_planPage = nullptr;
    QLineEdit* m_planFilter = nullptr;
    QWidget* m_planView = nullptr;
    QWidget* m_sessionsPage = nullptr;
    SessionPane* m_sessionPane = nullptr;
    QWidget* m_inspectorColumn = nullptr;
    QWidget* m_inspector = nullptr;
    QPointer<QWidget> m_toastOverlay;
    BoardToolbar* m_toolbar = nullptr;
    PaneFocus* m_paneFocus = nullptr;
    // The terminal the user chose and that has not taken the keys yet.
    std::optional<QString> m_terminalFocusKey;

    QPointer<QFileDialog> m_directoryDialog;
    QPointer<NewWorktreeSheet> m_worktreeSheet;
    QPointer<QDialog> m_reminderSheet;
    QPointer<QDialog> m_createIssueSheet;
    QPointer<QDialog> m_gitSheets[3];
    QPointer<QMessageBox> m_runFailedAlert;
    QPointer<QMessageBox> m_errorAlert;
    QPointer<QMessageBox> m_mergeConflictAlert;
    QPointer<QMessageBox> m_reminderErrorAlert;
    QPointer<QMessageBox> m_launchFailedAlert;
    // How the agents of launches not matched yet failed, by terminal key.
    QHash<QString, TerminalExit> m_failedLaunchExits;
};

} // namespace quorvel
