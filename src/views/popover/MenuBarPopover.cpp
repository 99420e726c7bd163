#include "views/popover/MenuBarPopover.h"

#include "app/MenuBarViewModel.h"
#include "model/SnoozeDuration.h"
#include "sessions/NotificationService.h"
#include "sessions/SessionMonitor.h"
#include "system/AnalyticsClient.h"
#include "system/Preferences.h"
#include "system/ProjectIcons.h"
#include "views/common/Divider.h"
#include "views/common/EmptyState.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/Symbols.h"
#include "views/popover/PopoverFooterView.h"
#include "views/popover/PopoverHeaderView.h"
#include "views/popover/PopoverLogic.h"
#include "views/popover/PopoverPanels.h"
#include "views/popover/ProjectDetailCard.h"
#include "views/popover/ProjectPillsView.h"
#include "views/popover/SessionListModel.h"
#include "views/popover/SessionListView.h"
#include "views/popover/SessionRowDelegate.h"
#include "views/popover/SessionRows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr auto kBoardId = "quorvel-board";
constexpr auto kSettingsId = "settings";

// Dims the popover's content behind a panel and centres the panel.
class PanelOverlay : public QWidget {
public:
    explicit PanelOverlay(QWidget* parent)
        : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setAlignment(Qt::AlignCenter);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, palette::isDark(palette()) ? 110 : 60));
    }
    // Clicks beside the panel do not reach the content under it.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

} // namespace

MenuBarPopover::WindowKind MenuBarPopover::windowKindFor(const QString& platformName) {
    return platformName.startsWith(QLatin1String("wayland")) ? WindowKind::tool : WindowKind::popup;
}

MenuBarPopover::MenuBarPopover(MenuBarViewModel* coordinator, OpenWindow openWindow,
                               AnalyticsClient* analytics, QWidget* parent)
    : QFrame(parent)
    , m_coordinator(coordinator)
    , m_openWindow(std::move(openWindow))
    , m_analytics(analytics ? analytics : &AnalyticsClient::shared())
    , m_kind(windowKindFor(QGuiApplication::platformName()))
    , m_rows(std::make_unique<SessionRows>(coordinator))
    , m_model(new SessionListModel(this))
    , m_header(new PopoverHeaderView(coordinator, this))
    , m_headerDivider(new Divider(this))
    , m_pills(new ProjectPillsView(this))
    , m_card(new ProjectDetailCard(coordinator, this))
    , m_list(new SessionListView(m_model, this))
    , m_empty(new EmptyState(QStringLiteral("terminal"), QString(), QString(), this))
    , m_footer(new PopoverFooterView(this))
    , m_overlay(new PanelOverlay(this))
    , m_ageTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("menu-bar-popover"));
    setAccessibleName(QStringLiteral("Quorvel"));
    setWindowFlags(m_kind == WindowKind::tool ? Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                              : Qt::Popup | Qt::FramelessWindowHint);
    setFixedWidth(popover::kWidth);
    m_empty->setSize(EmptyState::Size::small);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_headerDivider);
    layout->addWidget(m_pills);
    layout->addWidget(m_card);
    layout->addWidget(new Divider(this));
    layout->addWidget(m_list, 1);
    layout->addWidget(m_empty, 1);
    layout->addWidget(new Divider(this));
    layout->addWidget(m_footer);

    // Ages move on while the popover is open.
    m_ageTimer->setInterval(30000);
    connect(m_ageTimer, &QTimer::timeout, m_list->viewport(), qOverload<>(&QWidget::update));

    connect(m_footer, &PopoverFooterView::boardClicked, this,
            [this] { openWindowAndClose(QLatin1String(kBoardId)); });
    connect(m_footer, &PopoverFooterView::settingsClicked, this,
            [this] { openWindowAndClose(QLatin1String(kSettingsId)); });
    connect(m_pills, &ProjectPillsView::allClicked, this,
            [this] { m_coordinator->setSelectedProject(std::nullopt); });
    connect(m_pills, &ProjectPillsView::pillClicked, this, &MenuBarPopover::choosePill);
    connect(m_list, &SessionListView::contextMenuRequested, this,
            [this](const QString& id, const QPoint& at) { showSessionMenu(id, at); });
    SessionRowDelegate* rows = m_list->rowDelegate();
    connect(rows, &SessionRowDelegate::resumeRequested, this, [this](const QString& id) {
        if (const int row = m_model->rowOf(id); row >= 0)
            resumeSession(m_model->row(row).session);
    });
    connect(rows, &SessionRowDelegate::dismissRequested, this, [this](const QString& id) {
        if (const int row = m_model->rowOf(id); row >= 0)
            dismissSession(m_model->row(row).session);
    });
    connect(m_header, &PopoverHeaderView::usageStripHidden, this, &MenuBarPopover::hideUsagePanel);

    // What the list, the count, the pills and the card are made of.
    SessionMonitor* monitor = coordinator->sessionMonitor();
    connect(monitor, &SessionMonitor::projectsChanged, this, &MenuBarPopover::refreshIfShown);
    for (auto signal : {&AppSettings::providerFilterChanged, &AppSettings::providerModeChanged,
                        &AppSettings::showExperimentalWorktreesChanged})
        connect(coordinator->settings(), signal, this, &MenuBarPopover::refreshIfShown);
    for (auto signal :
         {&MenuBarViewModel::selectedProjectChanged, &MenuBarViewModel::selectedMenuBarWorkspaceIDChanged,
          &MenuBarViewModel::sessionVersionChanged})
        connect(coordinator, signal, this, &MenuBarPopover::refreshIfShown);
    const auto titlesChanged = [this] {
        m_rows->forgetTitles();
        if (isVisible())
            refreshSessions();
    };
    connect(coordinator, &MenuBarViewModel::issueTitleBySessionIDChanged, this, titlesChanged);
    connect(coordinator->linker(), &RepositoryLinker::projectLinksChanged, this, titlesChanged);
    for (auto signal : {&AppSettings::showProjectIconsChanged, &AppSettings::projectIconStyleChanged})
        connect(coordinator->settings(), signal, this, [this] {
            m_rows->forgetIcons();
            refreshIfShown();
        });
    connect(coordinator->preferences(), &Preferences::valueChanged, this, [this](const QString& key) {
        if (key == QLatin1String(kProjectIconOverridesKey) ||
            key == QLatin1String(kProjectIconAutoSlotsKey)) {
            m_rows->forgetIcons();
            refreshIfShown();
        }
    });
    connect(coordinator, &MenuBarViewModel::showMenuBarWorktreeSheetChanged, this,
            &MenuBarPopover::updateWorktreePanel);
    for (auto signal : {&AppSettings::showExperimentalWorktreesChanged, &AppSettings::providerFilterChanged})
        connect(coordinator->settings(), signal, this, &MenuBarPopover::updateWorktreePanel);
    refresh();
}

MenuBarPopover::~MenuBarPopover() {
    // The coordinator outlives the popover and may change while the popover's parts go.
    disconnect(m_coordinator, nullptr, this, nullptr);
    disconnect(m_coordinator->sessionMonitor(), nullptr, this, nullptr);
    disconnect(m_coordinator->preferences(), nullptr, this, nullptr);
}

void MenuBarPopover::refreshIfShown() {
    // A closed popover catches up when it opens.
    if (isVisible())
        refresh();
}

void MenuBarPopover::refresh() {
    // One walk over the monitor's projects for the count and the pills, reading sessions in place.
    const QList<Project>& projects = m_coordinator->sessionMonitor()->projects();
    const Provider provider = m_coordinator->settings()->providerFilter();
    const std::optional<Project>& selected = m_coordinator->selectedProject();
    const bool icons = m_coordinator->settings()->showProjectIcons();
    qsizetype total = 0;
    QList<ProjectPill> pills;
    for (const Project& project : projects) {
        const qsizetype count =
            std::count_if(project.sessions.cbegin(), project.sessions.cend(),
                          [provider](const AgentSession& s) { return s.provider == provider; });
        if (count == 0)
            continue;
        total += count;
        ProjectPill pill;
        pill.projectID = project.id;
        pill.title = popover::projectPillTitle(
            project.path, count, icons ? std::optional(m_rows->icon(project.path)) : std::nullopt);
        // Chosen while the stored choice equals the project as it is now.
        pill.selected =
            selected && selected->id == project.id && project.filteredByProvider(provider) == selected;
        pills.append(pill);
    }
    m_header->setCount(total);
    m_pills->setPills(pills, !selected);
    if (selected)
        m_card->setProject(*selected);
    m_card->setVisible(selected.has_value());
    refreshSessions();
}

void MenuBarPopover::choosePill(const ProjectPill& pill) {
    if (pill.selected) {
        m_coordinator->setSelectedProject(std::nullopt);
        return;
    }
    for (const Project& project : m_coordinator->sessionMonitor()->projects())
        if (project.id == pill.projectID) {
            m_coordinator->setSelectedProject(
                project.filteredByProvider(m_coordinator->settings()->providerFilter()));
            return;
        }
}

void MenuBarPopover::refreshSessions() {
    m_rows->update(*m_model,
                   MenuBarViewModel::sessionsForSelection(
                       m_coordinator->sessionMonitor()->projects(),
                       m_coordinator->settings()->providerFilter(), m_coordinator->selectedProject(),
                       m_coordinator->settings()->showExperimentalWorktrees(),
                       m_coordinator->selectedMenuBarWorkspaceID()));
    const bool empty = m_model->rowCount() == 0;
    if (empty) {
        const QString agent = popover::emptyStateAgentName(m_coordinator->settings()->providerMode(),
                                                           m_coordinator->settings()->providerFilter());
        m_empty->setTitle(popover::emptyStateTitle(agent));
        m_empty->setDescription(popover::emptyStateMessage(agent));
    }
    m_list->setVisible(!empty);
    m_empty->setVisible(empty);
    updateSize();
}

void MenuBarPopover::updateSize() {
    int height = std::min(popover::kMaximumHeight, layout()->sizeHint().height());
    if (m_panel)
        height = std::max(height, std::min(popover::kMaximumHeight, m_panel->sizeHint().height() + 32));
    if (height == this->height() && minimumHeight() == height)
        return;
    setFixedHeight(height);
    if (isVisible())
        place();
}

void MenuBarPopover::place() {
    const QPoint probe = m_anchor && m_anchor->isValid() ? m_anchor->center() : m_pointer;
    QScreen* screen = QGuiApplication::screenAt(probe);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    setGeometry(popover::placement(m_anchor, m_pointer, size(), screen->availableGeometry()));
}

void MenuBarPopover::toggle(const std::optional<QRect>& anchor, const QPoint& pointer) {
    if (isVisible()) {
        hide();
        return;
    }
    if (m_hiddenAt.isValid() && m_hiddenAt.elapsed() < kReopenGuardMs)
        return;
    popUp(anchor, pointer);
}

void MenuBarPopover::popUp(const std::optional<QRect>& anchor, const QPoint& pointer) {
    m_anchor = anchor;
    m_pointer = pointer;
    updateSize();
    place();
    show();
    raise();
    activateWindow();
}

void MenuBarPopover::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    m_analytics->send(AnalyticsSignal::menuBarOpened);
    // Icons may have been chosen elsewhere since the last opening, through another preferences
    // object (whose writes this one does not hear of).
    const QVariant overrides = m_coordinator->preferences()->value(QLatin1String(kProjectIconOverridesKey));
    if (overrides != m_seenIconOverrides) {
        m_seenIconOverrides = overrides;
        m_rows->forgetIcons();
    }
    refresh();
    m_ageTimer->start();
    updateWorktreePanel();
    m_list->setFocus();
}

void MenuBarPopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    m_hiddenAt.start();
    m_ageTimer->stop();
    m_list->setHoveredKey({});
    m_card->setHovering(false);
    m_card->clearError();
    if (m_menu)
        m_menu->close();
    closePanel();
    hideUsagePanel();
}

void MenuBarPopover::hideUsagePanel() {
    if (m_hideUsagePanel)
        m_hideUsagePanel();
}

void MenuBarPopover::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (m_panel)
            closePanel();
        else
            hide();
        return;
    }
    QFrame::keyPressEvent(event);
}

bool MenuBarPopover::event(QEvent* event) {
    const bool handled = QFrame::event(event);
    // A part that grows or shrinks while the popover is open (the card's error line, the usage
    // strip) resizes the popover, up to its greatest height, so no row is pushed out of reach.
    if (event->type() == QEvent::LayoutRequest && isVisible())
        updateSize();
    return handled;
}

void MenuBarPopover::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    m_overlay->setGeometry(rect());
}

void MenuBarPopover::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // The tool window of native Wayland closes like a popup: when another window takes the focus.
    if (event->type() == QEvent::ActivationChange && m_kind == WindowKind::tool && isVisible() &&
        !isActiveWindow() && !QApplication::activePopupWidget())
        hide();
}

// While a pop-up is open every click comes to it, and one outside it closes it. A click in the
// usage panel (its own window) goes on to the panel's widget under the pointer instead.
bool MenuBarPopover::passToUsagePanel(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        m_usagePanelTarget = nullptr;
        QWidget* panel = m_usagePanelWindow ? m_usagePanelWindow() : nullptr;
        if (panel && panel->isVisible() && !rect().contains(event->position().toPoint()) &&
            panel->geometry().contains(global)) {
            QWidget* child = panel->childAt(panel->mapFromGlobal(global));
            m_usagePanelTarget = child ? child : panel;
        }
    }
    QWidget* target = m_usagePanelTarget;
    if (!target)
        return false;
    if (event->type() == QEvent::MouseButtonRelease)
        m_usagePanelTarget = nullptr;
    QMouseEvent passed(event->type(), target->mapFromGlobal(event->globalPosition()), event->globalPosition(),
                       event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
    QApplication::sendEvent(target, &passed);
    event->accept();
    return true;
}

void MenuBarPopover::mousePressEvent(QMouseEvent* event) {
    if (!passToUsagePanel(event))
        QFrame::mousePressEvent(event);
}

void MenuBarPopover::mouseReleaseEvent(QMouseEvent* event) {
    if (!passToUsagePanel(event))
        QFrame::mouseReleaseEvent(event);
}

void MenuBarPopover::mouseMoveEvent(QMouseEvent* event) {
    if (!passToUsagePanel(event))
        QFrame::mouseMoveEvent(event);
}

void MenuBarPopover::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!passToUsagePanel(event))
        QFrame::mouseDoubleClickEvent(event);
}

void MenuBarPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette::color(ColorName::separator, palette()));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void MenuBarPopover::openWindowAndClose(const QString& windowId) {
    hide();
    if (m_openWindow)
        m_openWindow(windowId);
}

void MenuBarPopover::resumeSession(const AgentSession& session) {
    m_coordinator->resumeSession(session);
    if (m_coordinator->settings()->resumeInBoard())
        openWindowAndClose(QLatin1String(kBoardId));
}

void MenuBarPopover::dismissSession(const AgentSession& session) {
    m_coordinator->dismissSession(session);
}

void MenuBarPopover::remindLater(const AgentSession& session, const QString& title) {
    m_coordinator->notificationService()->scheduleReminder(popover::sessionReminderTarget(session, title));
}

void MenuBarPopover::remindAt(const AgentSession& session, const QString& title) {
    m_coordinator->setPendingReminderTarget(popover::sessionReminderTarget(session, title));
    openWindowAndClose(QLatin1String(kBoardId));
}

void MenuBarPopover::beginRename(const AgentSession& session) {
    showPanel(new RenamePanel(
        session,
        [this](const AgentSession& renamed, const QString& name) {
            m_coordinator->renameSession(renamed, name);
        },
        m_overlay));
}

QMenu* MenuBarPopover::showSessionMenu(const QString& sessionId, const QPoint& globalPos) {
    const int index = m_model->rowOf(sessionId);
    if (index < 0)
        return nullptr;
    // The menu acts on the session as it was when the menu opened.
    const SessionRow row = m_model->row(index);
    if (m_menu)
        m_menu->close();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("session-menu"));
    // The reminder delay is read at each opening.
    const SnoozeDuration snooze =
        snoozeDurationFromStored(m_coordinator->preferences()->value(QLatin1String(kSnoozeDurationKey)));
    using Action = popover::MenuEntry::Action;
    for (const popover::MenuEntry& entry : popover::sessionRowMenu(snooze)) {
        if (entry.action == Action::divider) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(symbols::icon(entry.symbol), menuText(entry.text));
        connect(action, &QAction::triggered, this, [this, row, which = entry.action] {
            switch (which) {
            case Action::resume:
                resumeSession(row.session);
                break;
            case Action::rename:
                beginRename(row.session);
                break;
            case Action::remindLater:
                remindLater(row.session, row.title);
                break;
            case Action::remindAt:
                remindAt(row.session, row.title);
                break;
            case Action::dismiss:
                dismissSession(row.session);
                break;
            case Action::divider:
                break;
            }
        });
    }
    m_menu = menu;
    menu->popup(globalPos);
    return menu;
}

void MenuBarPopover::setUsageStrip(QWidget* strip) {
    m_header->setUsageStrip(strip);
    updateSize();
}

void MenuBarPopover::showPanel(PopoverPanel* panel) {
    closePanel();
    m_panel = panel;
    m_list->setHoveredKey({});
    m_overlay->layout()->addWidget(panel);
    connect(panel, &PopoverPanel::finished, this, &MenuBarPopover::closePanel);
    updateSize();
    m_overlay->setGeometry(rect());
    m_overlay->show();
    m_overlay->raise();
    panel->show();
    panel->setFocus();
}

void MenuBarPopover::closePanel() {
    if (!m_panel)
        return;
    PopoverPanel* panel = m_panel;
    m_panel = nullptr;
    const bool worktree = qobject_cast<NewWorktreePanel*>(panel) != nullptr;
    m_overlay->hide();
    panel->hide();
    panel->deleteLater();
    // The form does not come back by itself.
    if (worktree)
        m_coordinator->setShowMenuBarWorktreeSheet(false);
    updateSize();
    if (isVisible())
        m_list->setFocus();
}

void MenuBarPopover::updateWorktreePanel() {
    const bool wanted = m_coordinator->showMenuBarWorktreeSheet() &&
                        m_coordinator->settings()->showExperimentalWorktrees() &&
                        m_coordinator->settings()->providerFilter() == Provider::claude;
    if (!wanted || !isVisible() || qobject_cast<NewWorktreePanel*>(m_panel.data()))
        return;
    const std::optional<Project>& project = m_coordinator->selectedProject();
    showPanel(new NewWorktreePanel(
        project ? std::optional(popover::folderName(project->path)) : std::nullopt,
        [this](const QString& name) -> std::optional<QString> {
            const std::optional<Project>& selected = m_coordinator->selectedProject();
            if (!selected)
                return std::nullopt;
            return m_coordinator->launcher()->launchWorktreeSession(name, selected->path);
        },
        m_overlay));
}

} // namespace quorvel
