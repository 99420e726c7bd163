#pragma once

#include "model/GitHubIssue.h"
#include "model/IssueWorkLink.h"
#include "model/PlanItem.h"
#include "model/Project.h"
#include "model/ReminderTarget.h"
#include "model/StartWorkChoice.h"
#include "views/common/IssueBranchWork.h"
#include "views/common/StartWorkSheet.h"
#include "views/issues/IssueActionItems.h"
#include "views/issues/IssueEditing.h"
#include "views/issues/IssueFilter.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace quorvel {

class EditIssueSheet;
class IssueActionPopover;
class ProgressCaption;
class EditLabelsSheet;
class EditMilestonesSheet;
class EmptyStateCard;
class FilterBar;
class IssueListModel;
class MenuBarViewModel;
class PlanCommandTarget;
class QuorvelBoardViewModel;
class StripMenuButton;
class ToastTarget;

// The board's issue pane for the selected project: open and closed tabs, the filter bar, the
// issue list, the empty states with their prompts, and the quick-add form at its foot.
class IssuesInspectorView : public QWidget {
    Q_OBJECT
public:
    IssuesInspectorView(MenuBarViewModel* viewModel, QuorvelBoardViewModel* boardViewModel,
                        QWidget* parent = nullptr);

    void setProject(const std::optional<Project>& project);
    const std::optional<Project>& project() const { return m_project; }
    // The window's banner ("Copied").
    void setToastTarget(ToastTarget* toasts) { m_toasts = toasts; }
    // Opens the window's reminder sheet for a target (one per window).
    void setReminderPresenter(std::function<void(const ReminderTarget&)> present) {
        m_presentReminder = std::move(present);
    }
    // Today's plan (the window's daily plan); until one is given there is no today toggle.
    void setTodayPlan(PlanCommandTarget* plan);
    // Call when the plan's items change.
    void todayPlanChanged();

    const IssueFilterState& filterState() const { return m_filter; }
    const QList<IssueFilterToken>& recentFilterTokens() const { return m_recents; }
    void setSelectedTab(IssueTab tab);
    void toggleFilterToken(const IssueFilterToken& token);
    IssueListModel* listModel() const { return m_model; }
    QListView* listView() const { return m_list; }
    FilterBar* filterBar() const { return m_filterBar; }
    EmptyStateCard* emptyState() const { return m_empty; }
    std::optional<qint64> actionPopoverIssueID() const { return m_actionPopoverIssueID; }
    // The selected row's popover while it is open.
    IssueActionPopover* actionPopover() const;
    // The automatic link of the current branch runs now (it runs by itself when its key changes).
    void runAutoLinkNow();
    bool isClosingIssue() const { return m_isClosingIssue; }
    QLineEdit* quickAddTitleField() const { return m_quickTitle; }
    QPlainTextEdit* quickAddDetailsField() const { return m_quickBody; }
    QPushButton* quickAddButton() const { return m_quickAdd; }
    QToolButton* quickAddMilestoneMenu() const;
    QToolButton* quickAddLabelsMenu() const;
    // The line under the quick-add bar saying why nothing was sent.
    QLabel* quickAddNotice() const { return m_quickNotice; }
    EditIssueSheet* editSheet() const;
    std::optional<QString> repoFullName() const;

    // Row actions.
    void toggleIssueSelection(const GitHubIssue& issue);
    void setActionPopoverPresented(const GitHubIssue& issue, bool presented);
    void editIssue(const GitHubIssue& issue);
    void closeIssue(const GitHubIssue& issue);
    void reopenIssue(const GitHubIssue& issue);
    void copyIssueDescription(const GitHubIssue& issue);
    void openIssueOnGitHub(const GitHubIssue& issue);
    void startSessionForIssue(const GitHubIssue& issue);
    // "Start Isolated Session": the start-work sheet, or the remembered choice.
    void startWorkingOnIssue(const GitHubIssue& issue);
    void performStartWork(const GitHubIssue& issue, StartWorkChoice choice);
    void remindAboutIssueAfterSnooze(const GitHubIssue& issue);
    void remindAboutIssueAt(const GitHubIssue& issue);
    // Runs one row action on an issue (the context menu and the action popover).
    void runIssueAction(IssueAction action, const GitHubIssue& issue);
    StartWorkSheet* startWorkSheet() const { return m_startWorkSheet.data(); }
    void createBranchForIssue(const GitHubIssue& issue);
    void switchToIssueBranch(const GitHubIssue& issue);
    void goToIssueSession(const GitHubIssue& issue);
    void createQuickIssue();
    // The quick-add bar's editors, over the project's repository.
    EditLabelsSheet* editQuickAddLabels();
    EditMilestonesSheet* editQuickAddMilestones();

signals:
    // The text of the "Error" alert whenever it is raised.
    void errorShown(const QString& message);

protected:
    // Return or Space on the list's current row opens its actions, as a click does.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void changeIssueState(const GitHubIssue& issue, bool close);
    // Starts work on the issue's own branch in the pane's project; a failure shows in the alert.
    void startIssueBranchWork(const GitHubIssue& issue, const QString& repo, IssueBranchWork work);
    static QCoro::Task<void> runStateChange(QPointer<IssuesInspectorView> view, QString owner, QString repo,
                                            qint64 number, bool close);
    static QCoro::Task<void> runQuickAdd(QPointer<IssuesInspectorView> view, QString owner, QString repo,
                                         IssueDraft draft);
    static QCoro::Task<void> runSwitchBranch(QPointer<IssuesInspectorView> view, QString branch,
                                             QString path);
    static QCoro::Task<void> runGoToSession(QPointer<IssuesInspectorView> view, IssueWorkLink link,
                                            QString path);
    static QCoro::Task<void> runQuickReminder(QPointer<IssuesInspectorView> view, ReminderTarget target);
    static QCoro::Task<void> runAutoLink(QPointer<IssuesInspectorView> view);
    static QCoro::Task<void> runDiffLoads(QPointer<IssuesInspectorView> view);
    static QCoro::Task<void> runLink(QPointer<IssuesInspectorView> view, QString path);
    static QCoro::Task<void> runSync(QPointer<IssuesInspectorView> view);
    void showError(const QString& message);
    std::optional<ReminderTarget> reminderTargetFor(const GitHubIssue& issue) const;
    void cachesChanged();
    // A quick-add whose create went unanswered has been looked for (number 0: not created).
    void uncertainIssueResolved(const QString& repoFullName, const QString& title, qint64 number);
    void refresh();
    void refreshFilterBar(const IssueListResult& result);
    void rebuildFilterMenu(const IssueListResult& result);
    void refreshEmptyState();
    void updateActionPopover();
    void closeActionPopover();
    void loadPopoverDiff();
    void scheduleAutoLink();
    void refreshQuickAdd();
    void showContextMenu(const QPoint& pos);
    void setRecents(const QList<IssueFilterToken>& recents);

    QPointer<MenuBarViewModel> m_viewModel;
    QPointer<QuorvelBoardViewModel> m_board;
    PlanCommandTarget* m_plan = nullptr;
    ToastTarget* m_toasts = nullptr;
    std::function<void(const ReminderTarget&)> m_presentReminder;
    std::optional<Project> m_project;
    IssueFilterState m_filter;
    QList<IssueFilterToken> m_recents;
    IssueTextIndex m_index;
    std::optional<QSet<qint64>> m_shownIds;
    std::optional<qint64> m_actionPopoverIssueID;
    bool m_isClosingIssue = false;
    std::optional<QString> m_closingIssueMessage;
    bool m_isCreatingIssue = false;
    // Quick-adds that may have been created, by "owner/name" and title, until the next poll says.
    QList<QPair<QString, IssueDraft>> m_uncertainDrafts;
    bool m_isLinkingRepo = false;
    std::optional<QString> m_linkRepoError;
    bool m_isSyncingIssues = false;
    std::optional<qint64> m_quickMilestone;
    // "Add" was pressed while the project has no usable repository.
    bool m_quickAddUnlinked = false;
    QSet<QString> m_quickLabels;

    QToolButton* m_openTab = nullptr;
    QToolButton* m_closedTab = nullptr;
    FilterBar* m_filterBar = nullptr;
    QTimer* m_debounce = nullptr;
    QStackedWidget* m_stack = nullptr;
    QListView* m_list = nullptr;
    IssueListModel* m_model = nullptr;
    EmptyStateCard* m_empty = nullptr;
    QPushButton* m_promptButton = nullptr;
    QLineEdit* m_quickTitle = nullptr;
    QPlainTextEdit* m_quickBody = nullptr;
    StripMenuButton* m_quickMilestoneButton = nullptr;
    StripMenuButton* m_quickLabelsButton = nullptr;
    QPushButton* m_quickAdd = nullptr;
    QLabel* m_quickNotice = nullptr;
    ProgressCaption* m_creatingLine = nullptr;
    ProgressCaption* m_closingLine = nullptr;
    QPointer<EditIssueSheet> m_editSheet;
    QPointer<QDialog> m_quickEditor;
    QPointer<StartWorkSheet> m_startWorkSheet;
    QPointer<IssueActionPopover> m_popover;
    // One diff query at a time; a newer popover's request waits for it and an older result is dropped.
    bool m_diffRunning = false;
    bool m_diffWanted = false;
    // The automatic link: one run at a time, again when the key changed meanwhile.
    QString m_autoLinkKey;
    bool m_autoLinkRunning = false;
    bool m_autoLinkAgain = false;
};

} // namespace quorvel
