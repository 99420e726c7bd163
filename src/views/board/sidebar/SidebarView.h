#pragma once

#include "model/AgentSession.h"
#include "model/BoardMode.h"
#include "model/MonitoredRepo.h"
#include "model/ReminderTarget.h"
#include "views/board/sidebar/SidebarFilterState.h"
#include "views/board/sidebar/SidebarMenus.h"
#include "views/board/sidebar/SidebarRowModel.h"
#include "views/board/sidebar/SidebarSections.h"
#include "views/common/ProjectIconPicker.h"

#include <QDateTime>
#include <QHash>
#include <QItemSelection>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QMenu;
class QVBoxLayout;

namespace quorvel {

class BoardWindow;
class FilterBar;
class MenuBarViewModel;
class ProviderPicker;
class QuorvelBoardViewModel;
class SidebarListModel;
class SidebarListView;
class SidebarNavigationZone;
class SidebarNewWorkControls;
class SidebarRowDelegate;
struct Project;

// The board window's left column: the Plan/Sessions switch, the provider picker, the filter bar,
// the list of sessions (pinned, by project, a launch under way, or the dismissed ones) and the
// controls that start new work. Its selection is the board's selection: every change becomes
// the board's primary session, project, workspace and active terminal.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 220;
    static constexpr int kIdealWidth = 260;
    static constexpr int kMaximumWidth = 320;

    // The window gives its board mode (read, written, followed) and its board view model.
    SidebarView(MenuBarViewModel* coordinator, QuorvelBoardViewModel* board, BoardWindow* window,
                QWidget* parent = nullptr);
    ~SidebarView() override;

    // The number of today's plan items, shown on the "Plan" row.
    void setPlanBadgeCount(int count);

    // The filters of this sidebar (the recency is the session monitor's).
    SidebarFilterValues filterValues() const;
    void setFilterValues(const SidebarFilterValues& values);
    FilterBar* filterBar() const { return m_filterBar; }
    // The filter bar's menu, its items made for the filters as they are now (as when it opens).
    QMenu* filterMenu();

    // Where ages are read against (a fixed clock for pictures and tests).
    void setClock(std::function<QDateTime()> clock);

    // ---- new work ----
    void startNewSession();
    void startNewWorktree();
    void openDirectoryForNewSession();
    // The sessions taken out of the projects: pinned, then dismissed.
    QList<AgentSession> setApartSessions() const;
    void startSessionInFolder(const QString& path);

    // ---- the rows ----
    void showSessionFromPlan(const QString& key);
    void performMenuAction(SidebarMenuAction action, const std::optional<AgentSession>& session,
                           const QString& projectPath = {});
    std::optional<AgentSession> renamingSession() const { return m_renamingSession; }
    // The project whose icon picker is open, if any, and the picker.
    std::optional<QString> iconPickerProject() const { return m_iconPickerProject; }
    ProjectIconPickerView* iconPicker() const { return m_iconPicker; }

    SidebarListModel* listModel() const { return m_model; }
    SidebarListView* listView() const { return m_list; }
    SidebarNavigationZone* navigationZone() const { return m_navigation; }
    ProviderPicker* providerPicker() const { return m_providerPicker; }
    SidebarNewWorkControls* newWorkControls() const { return m_newWork; }
    // Applies every change made so far to the list now instead of at the next turn of the loop.
    void flushUpdates();

    QSize sizeHint() const override;

signals:
    // "Remind Me at…": the board presents the reminder sheet for the target.
    void reminderRequested(const ReminderTarget& target);
    // "Remind Me (…)": the task list refused the reminder; the board shows why.
    void reminderFailed(const QString& message);
    // The filters changed (the recency also when changed elsewhere).
    void filterValuesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    // Puts a project's workspace tabs on its tabs row, bound to the board's workspace choice.
    void placeWorkspaceTabs();
    void applyExpansion();
    void syncViewSelection();
    void takeViewSelection(const QItemSelection& selected, const QItemSelection& deselected);
    void onBoardSelectionChanged();
    void runSelectionHandler();
    void handleSelectionChange(const QSet<QString>& previous, const QSet<QString>& current);
    void onProviderFilterChanged();
    void onHeaderClicked(const QModelIndex& index);
    void showContextMenu(const QModelIndex& index, const QPoint& globalPos);
    void setShowDismissed(bool show);
    void fillFilterMenu(QMenu* menu);
    void updateFilterBar();
    void updateFooter();
    void updateProviderPicker();
    void beginRename(const AgentSession& session);
    void showIconPicker(const QString& projectPath, const QRect& headerRect);
    void applyProjectIcon(const std::optional<QString>& icon, const QString& projectPath);
    QCoro::Task<void> remindAfterSnooze(AgentSession session);
    const SidebarRowModel& rowModelFor(const AgentSession& session);
    QList<SidebarRow> liveRowsFor(const Project& project, const SessionSectionFilters& filters);
    // Something every row depends on changed: the kept rows are made again.
    void invalidateRows();
    QString projectIconFor(const QString& path);
    ReminderTarget sessionReminderTarget(const AgentSession& session) const;

    MenuBarViewModel* m_coordinator;
    QuorvelBoardViewModel* m_board;
    QPointer<BoardWindow> m_window;

    SidebarNavigationZone* m_navigation;
    ProviderPicker* m_providerPicker;
    QWidget* m_providerRow;
    FilterBar* m_filterBar;
    SidebarListModel* m_model;
    SidebarRowDelegate* m_delegate;
    SidebarListView* m_list;
    SidebarNewWorkControls* m_newWork;
    QTimer m_minuteTimer;

    // This sidebar's own state: the filters, the expansion of sections, the rename in progress.
    QSet<SessionState> m_selectedStatuses;
    QString m_filterQuery;
    bool m_showDismissed = false;
    QHash<QString, bool> m_projectExpansion;
    bool m_pinnedSectionExpanded = true;
    std::optional<AgentSession> m_renamingSession;
    QString m_renameText;
    std::optional<QString> m_iconPickerProject;
    QPointer<ProjectIconPickerView> m_iconPicker;

    QSet<QString> m_lastSelection;
    bool m_selectionHandlerScheduled = false;
    bool m_syncingSelection = false;
    bool m_applyingModel = false;
    bool m_rebuildScheduled = false;

    struct CachedRow {
        AgentSession session;
        SidebarRowModel model;
    };
    QHash<QString, CachedRow> m_rowCache;
    // Each project's live rows as last built, for as long as the project and everything else the
    // rows depend on (filters, titles: `m_rowsGeneration`) stay the same.
    struct CachedSection {
        Project project;
        QList<SidebarRow> rows;
        quint64 generation = 0;
    };
    QHash<QString, CachedSection> m_sectionCache;
    quint64 m_rowsGeneration = 0;
    QHash<QString, QString> m_iconCache;
};

} // namespace quorvel
