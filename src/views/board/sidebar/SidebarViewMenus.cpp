#include "views/board/sidebar/SidebarView.h"

#include "app/MenuBarViewModel.h"
#include "app/QuorvelBoardViewModel.h"
#include "model/SessionKey.h"
#include "sessions/NotificationService.h"
#include "sessions/SessionMonitor.h"
#include "system/ProjectIcons.h"
#include "system/StartTask.h"
#include "views/board/sidebar/RenameSessionSheet.h"
#include "views/board/sidebar/SidebarListModel.h"
#include "views/board/sidebar/SidebarListView.h"
#include "views/common/FilterBar.h"
#include "views/common/ProjectIconPicker.h"
#include "views/common/Symbols.h"

#include <QMenu>

#include <algorithm>

namespace quorvel {

namespace {

// Menu symbols in the menu's text colour, so that they read on light and dark menus.
QIcon menuSymbol(const QString& symbol, const QMenu* menu) {
    return symbols::tintedIcon(symbol, menu->palette().color(QPalette::Text));
}

} // namespace

// ---- filters ----

SidebarFilterValues SidebarView::filterValues() const {
    SidebarFilterValues values;
    values.recency = m_coordinator->sessionMonitor()->recencyFilter();
    values.statuses = m_selectedStatuses;
    values.showDismissed = m_showDismissed;
    values.query = m_filterQuery;
    return values;
}

void SidebarView::setFilterValues(const SidebarFilterValues& values) {
    SessionMonitor* monitor = m_coordinator->sessionMonitor();
    const bool changed = !(values == filterValues());
    if (values.recency != monitor->recencyFilter())
        monitor->setRecencyFilter(values.recency);
    if (values.statuses != m_selectedStatuses || values.query != m_filterQuery)
        ++m_rowsGeneration;
    m_selectedStatuses = values.statuses;
    m_filterQuery = values.query;
    setShowDismissed(values.showDismissed);
    if (changed) {
        scheduleRebuild();
        emit filterValuesChanged();
    }
}

void SidebarView::setShowDismissed(bool show) {
    if (show == m_showDismissed)
        return;
    m_showDismissed = show;
    // Entering or leaving the dismissed view starts with nothing chosen.
    m_board->setSelectedSessionIDs({});
    scheduleRebuild();
    emit filterValuesChanged();
}

void SidebarView::updateFilterBar() {
    const SidebarFilterValues values = filterValues();
    m_filterBar->setFilterQuery(values.query);
    m_filterBar->setHasActiveFilters(hasActiveSessionFilters(values));
    QList<FilterChip> chips;
    for (const SessionFilterChip& chip : sessionFilterChips(values)) {
        const SidebarFilterValues removed = chip.removed;
        chips.append({chip.id, chip.prefix, chip.value, [this, removed] {
                          // Only this chip's filter goes; the others stay as they are now.
                          SidebarFilterValues values = filterValues();
                          values.recency = removed.recency;
                          values.statuses = removed.statuses;
                          values.showDismissed = removed.showDismissed;
                          setFilterValues(values);
                      }});
    }
    m_filterBar->setChips(chips);
}

QMenu* SidebarView::filterMenu() {
    fillFilterMenu(m_filterBar->filterMenu());
    return m_filterBar->filterMenu();
}

void SidebarView::fillFilterMenu(QMenu* menu) {
    menu->clear();
    const SidebarFilterValues values = filterValues();
    const auto checkable = [menu](QAction* action, bool chosen, const QString& symbol) {
        action->setIcon(menuSymbol(chosen ? QStringLiteral("checkmark") : symbol, menu));
    };
    menu->addSection(QStringLiteral("Time"));
    for (SessionRecency recency : recenciesInMenuOrder()) {
        QAction* action = menu->addAction(rawValue(recency));
        checkable(action, values.recency == recency, QStringLiteral("clock"));
        connect(action, &QAction::triggered, this, [this, recency] {
            // Chosen again, the monitor still refreshes.
            m_coordinator->sessionMonitor()->setRecencyFilter(recency);
        });
    }
    menu->addSection(QStringLiteral("Status"));
    for (SessionState state : sessionStatesInMenuOrder()) {
        QAction* action = menu->addAction(sessionStateLabel(state));
        checkable(action, values.statuses.contains(state), sessionStateSymbol(state));
        connect(action, &QAction::triggered, this,
                [this, state] { setFilterValues(toggleSessionStateFilter(filterValues(), state)); });
    }
    menu->addSection(QStringLiteral("Other"));
    QAction* dismissed = menu->addAction(QStringLiteral("Dismissed"));
    checkable(dismissed, values.showDismissed, QStringLiteral("eye.slash"));
    connect(dismissed, &QAction::triggered, this,
            [this] { setFilterValues(toggleDismissedView(filterValues())); });
    if (hasActiveSessionFilters(values)) {
        menu->addSeparator();
        QAction* clear = menu->addAction(QStringLiteral("Clear All Filters"));
        connect(clear, &QAction::triggered, this,
                [this] { setFilterValues(clearAllSessionFilters(filterValues())); });
    }
}

// ---- menus and their actions ----

void SidebarView::showContextMenu(const QModelIndex& index, const QPoint& globalPos) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QList<SidebarMenuItem> items;
    std::optional<AgentSession> session;
    QString projectPath;
    if (const SidebarSection* section = m_model->sectionAt(index)) {
        if (section->kind != SidebarSectionKind::project) {
            delete menu;
            return;
        }
        items = projectHeaderMenuItems(m_showDismissed);
        projectPath = section->projectPath;
    } else if (const SidebarRow* row = m_model->rowAt(index)) {
        items = sessionMenuItems(row->kind, row->key, m_board->selectedSessionIDs(),
                                 NotificationService::currentSnoozeDuration());
        if (!row->pending)
            session = row->session;
    }
    if (items.isEmpty()) {
        delete menu;
        return;
    }
    const QRect anchor = m_list->visualRect(index);
    for (const SidebarMenuItem& item : items) {
        if (item.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(menuSymbol(item.symbol, menu), item.title);
        const SidebarMenuAction what = item.action;
        connect(action, &QAction::triggered, this, [this, what, session, projectPath, anchor] {
            if (what == SidebarMenuAction::changeIcon)
                showIconPicker(projectPath, anchor);
            else
                performMenuAction(what, session, projectPath);
        });
    }
    menu->popup(globalPos);
}

void SidebarView::performMenuAction(SidebarMenuAction action, const std::optional<AgentSession>& session,
                                    const QString& projectPath) {
    SessionMonitor* monitor = m_coordinator->sessionMonitor();
    using A = SidebarMenuAction;
    switch (action) {
    case A::separator:
        return;
    case A::rename:
        if (session)
            beginRename(*session);
        return;
    case A::pin:
        if (session)
            m_coordinator->pinSession(*session);
        return;
    case A::unpin:
        if (session)
            m_coordinator->unpinSession(*session);
        return;
    case A::dismiss:
        if (session)
            m_coordinator->dismissSession(*session);
        return;
    case A::remindAfterSnooze:
        if (session)
            startTask(this, "remind after the snooze", remindAfterSnooze(*session));
        return;
    case A::remindAt:
        if (session)
            emit reminderRequested(sessionReminderTarget(*session));
        return;
    case A::restore:
        if (session)
            monitor->undismissSession(sessionKey(*session));
        return;
    case A::pinSelection:
        monitor->pinSessions(m_board->selectedSessionIDs());
        return;
    case A::unpinSelection:
        monitor->unpinSessions(m_board->selectedSessionIDs());
        return;
    case A::dismissSelection:
        monitor->dismissSessions(m_board->selectedSessionIDs());
        m_board->setSelectedSessionIDs({});
        m_board->setPrimarySelectedSessionKey(std::nullopt);
        m_board->setSelectedProjectPath(std::nullopt);
        m_board->setSelectedWorkspacePath(std::nullopt);
        m_board->setActiveTerminalKey(std::nullopt);
        return;
    case A::restoreSelection:
        monitor->undismissSessions(m_board->selectedSessionIDs());
        m_board->setSelectedSessionIDs({});
        m_board->setPrimarySelectedSessionKey(std::nullopt);
        return;
    case A::changeIcon: {
        QRect headerRect;
        for (int i = 0; i < m_model->rowCount(); ++i)
            if (m_model->sections().at(i).projectPath == projectPath)
                headerRect = m_list->visualRect(m_model->index(i, 0));
        showIconPicker(projectPath, headerRect);
        return;
    }
    case A::restoreAllInProject:
        monitor->restoreDismissedSessions(projectPath);
        return;
    }
}

void SidebarView::showIconPicker(const QString& projectPath, const QRect& headerRect) {
    if (m_iconPicker)
        m_iconPicker->close();
    m_iconPickerProject = projectPath;
    // The picker opens at the header's trailing edge: an empty widget over the header anchors it.
    auto* anchor = new QWidget(m_list->viewport());
    anchor->setAttribute(Qt::WA_TransparentForMouseEvents);
    anchor->setGeometry(
        QRect(0, headerRect.top(), m_list->viewport()->width(), std::max(1, headerRect.height())));
    anchor->show();
    QPointer<SidebarView> self(this);
    auto* picker =
        new ProjectIconPickerView(projectPath, projectIcon(projectPath, *m_coordinator->preferences()),
                                  [self, projectPath](const std::optional<QString>& icon) {
                                      if (self)
                                          self->applyProjectIcon(icon, projectPath);
                                  });
    m_iconPicker = picker;
    connect(picker, &QObject::destroyed, anchor, &QObject::deleteLater);
    connect(picker, &QObject::destroyed, this, [this, projectPath] {
        if (m_iconPickerProject == projectPath)
            m_iconPickerProject.reset();
    });
    presentProjectIconPicker(picker, anchor);
}

void SidebarView::applyProjectIcon(const std::optional<QString>& icon, const QString& projectPath) {
    setProjectIconOverride(icon, projectPath, *m_coordinator->preferences());
    m_iconCache.clear();
    m_coordinator->sessionMonitor()->refreshSessions();
    scheduleRebuild();
    if (m_iconPicker)
        m_iconPicker->close();
}

ReminderTarget SidebarView::sessionReminderTarget(const AgentSession& session) const {
    ReminderTarget::Session target;
    target.id = session.id;
    target.title = m_coordinator->sessionDisplayTitle(session);
    target.projectName = projectDisplayName(session.projectPath);
    target.projectPath = session.projectPath;
    return ReminderTarget{target};
}

QCoro::Task<void> SidebarView::remindAfterSnooze(AgentSession session) {
    // The notification, then the task list while reminder sync is on; its refusal is shown.
    QPointer<SidebarView> self(this);
    const ReminderTarget target = sessionReminderTarget(session);
    const std::optional<QString> failure = co_await m_coordinator->reminders()->remindAfterSnooze(target);
    if (self && failure)
        emit self->reminderFailed(*failure);
}

void SidebarView::beginRename(const AgentSession& session) {
    m_renameText = session.customName.value_or(QString());
    m_renamingSession = session;
    auto* sheet = new RenameSessionSheet(m_renameText, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &RenameSessionSheet::textEdited, this,
            [this](const QString& text) { m_renameText = text; });
    connect(sheet, &RenameSessionSheet::renameRequested, this, [this](const QString& text) {
        m_renameText = text;
        // The session may have gone while the sheet was open: then nothing is renamed.
        if (const std::optional<AgentSession> renaming = m_renamingSession)
            m_coordinator->renameSession(*renaming, text);
    });
    connect(sheet, &QDialog::finished, this, [this] { m_renamingSession.reset(); });
    sheet->present();
    sheet->setFocus();
}

} // namespace quorvel
