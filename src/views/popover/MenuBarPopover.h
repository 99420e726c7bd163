#pragma once

#include "model/AgentSession.h"
#include "model/Project.h"
#include "views/popover/PopoverPanels.h"
#include "views/popover/ProjectPillsView.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QVariant>

#include <functional>
#include <optional>

class QTimer;

namespace quorvel {

class AnalyticsClient;
class EmptyState;
class MenuBarViewModel;
class PopoverFooterView;
class PopoverHeaderView;
class ProjectDetailCard;
class ProjectPillsView;
class SessionListModel;
class SessionListView;
class SessionRows;

// The tray popover: the header, the project pills with the selected project's card, the session
// list (or its empty state) and the footer, 380 wide and as tall as its content up to 600. It owns
// no data: everything comes from the coordinator and its session monitor, and every choice goes
// back to them. On X11 it is a popup (a click outside or Escape closes it); on native Wayland,
// which refuses parentless popups, a frameless tool window that hides when it loses activation.
// Renaming and the new-worktree form are panels inside it; the board and the settings open in
// their own windows, and the popover closes first.
class MenuBarPopover : public QFrame {
    Q_OBJECT
public:
    enum class WindowKind { popup, tool };
    using OpenWindow = std::function<void(const QString& windowId)>;

    // A click on the tray icon closes an open popup before its activation arrives; an activation
    // this soon after a close does not open it again.
    static constexpr int kReopenGuardMs = 300;

    MenuBarPopover(MenuBarViewModel* coordinator, OpenWindow openWindow, AnalyticsClient* analytics = nullptr,
                   QWidget* parent = nullptr);
    ~MenuBarPopover() override;

    static WindowKind windowKindFor(const QString& platformName);
    WindowKind windowKind() const { return m_kind; }

    // Opens at the tray icon (or the pointer when the icon's place is unknown), or closes when open.
    void toggle(const std::optional<QRect>& anchor, const QPoint& pointer);
    void popUp(const std::optional<QRect>& anchor, const QPoint& pointer);

    PopoverHeaderView* header() const { return m_header; }
    ProjectPillsView* pills() const { return m_pills; }
    ProjectDetailCard* card() const { return m_card; }
    SessionListView* list() const { return m_list; }
    SessionListModel* sessions() const { return m_model; }
    EmptyState* emptyState() const { return m_empty; }
    PopoverFooterView* footer() const { return m_footer; }
    PopoverPanel* panel() const { return m_panel; }
    QMenu* openMenu() const { return m_menu; }

    // Session actions, as the rows and their menu offer them.
    void resumeSession(const AgentSession& session);
    void dismissSession(const AgentSession& session);
    void remindLater(const AgentSession& session, const QString& title);
    void remindAt(const AgentSession& session, const QString& title);
    void beginRename(const AgentSession& session);
    // The row menu of a listed session at a screen position.
    QMenu* showSessionMenu(const QString& sessionId, const QPoint& globalPos);

    // The usage area fills the strip's place and hides its floating panel when the popover goes.
    void setUsageStrip(QWidget* strip);
    void setUsagePanelHider(std::function<void()> hide) { m_hideUsagePanel = std::move(hide); }
    // The usage panel's window while it is shown (else none): a click in it belongs to the panel,
    // not outside the popover, so the popover (and with it the panel) stays open.
    void setUsagePanelWindow(std::function<QWidget*()> panel) { m_usagePanelWindow = std::move(panel); }

    // Brings the list, count, pills and card up to date with the coordinator; while the popover
    // is closed, changes wait until it opens.
    void refresh();
    void refreshIfShown();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool passToUsagePanel(QMouseEvent* event);
    void refreshSessions();
    void choosePill(const ProjectPill& pill);
    void updateSize();
    void place();
    void openWindowAndClose(const QString& windowId);
    void showPanel(PopoverPanel* panel);
    void closePanel();
    void updateWorktreePanel();
    void hideUsagePanel();

    MenuBarViewModel* m_coordinator;
    OpenWindow m_openWindow;
    AnalyticsClient* m_analytics;
    WindowKind m_kind;
    std::unique_ptr<SessionRows> m_rows;
    SessionListModel* m_model;
    PopoverHeaderView* m_header;
    QWidget* m_headerDivider;
    ProjectPillsView* m_pills;
    ProjectDetailCard* m_card;
    SessionListView* m_list;
    EmptyState* m_empty;
    PopoverFooterView* m_footer;
    QWidget* m_overlay;
    QPointer<PopoverPanel> m_panel;
    QPointer<QMenu> m_menu;
    QTimer* m_ageTimer;
    std::function<void()> m_hideUsagePanel;
    std::function<QWidget*()> m_usagePanelWindow;
    QPointer<QWidget> m_usagePanelTarget; // the panel's widget a press went to, until its release
    std::optional<QRect> m_anchor;
    QPoint m_pointer;
    QElapsedTimer m_hiddenAt;
    QVariant m_seenIconOverrides;
};

} // namespace quorvel
