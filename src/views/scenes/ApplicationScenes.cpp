#include "views/scenes/ApplicationScenes.h"

#include "app/UpdaterViewModel.h"

#include "app/AppDelegate.h"
#include "app/MenuBarViewModel.h"
#include "app/QuorvelApp.h"
#include "sessions/SessionMonitor.h"
#include "views/board/BoardWindow.h"
#include "views/common/Alert.h"
#include "views/common/KeyboardConventions.h"
#include "views/common/QuitRequest.h"
#include "views/onboarding/OnboardingView.h"
#include "views/scenes/IssuesWiring.h"
#include "views/scenes/PlanWiring.h"
#include "views/scenes/WindowGeometryStore.h"
#include "views/scenes/WindowPlacement.h"
#include "views/settings/SettingsView.h"
#include "views/usage/UsageDetailPanel.h"
#include "views/usage/UsageStatusStrip.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>

namespace quorvel {

namespace {

void bringForward(QWidget* window) {
    window->show();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

} // namespace

ApplicationScenes::ApplicationScenes(QuorvelApp* app, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_coordinator(app->coordinator())
    , m_updater(app->updater())
    , m_delegate(app->delegate()) {
    installKeyboardConventions();
    m_app->setWindowOpener([this](const QString& id) { return openWindow(id); });
    m_delegate->openBoardWindow = [this] { openWindow(QLatin1String(kBoardId)); };
    m_delegate->reopenHandler = [this] { openWindow(QLatin1String(kBoardId)); };
    m_delegate->activateApplication = [this](const QString&) {
        if (QWidget* board = window(QLatin1String(kBoardId)))
            bringForward(board);
    };

    // A newer version found by the daily check is told in the settings' Updates pane, brought forward.
    connect(m_updater->updaterController(), &UpdaterBridge::updateFoundByItself, this, [this] {
        openWindow(QLatin1String(kSettingsId));
        if (auto* settings = qobject_cast<SettingsView*>(m_settings.data()))
            settings->setSelectedCategory(SettingsCategory::updates);
    });
    m_settingsAction = new QAction(QStringLiteral("Settings…"), this);
    m_settingsAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    connect(m_settingsAction, &QAction::triggered, this, [this] { openWindow(QLatin1String(kSettingsId)); });
    m_quitAction = new QAction(QStringLiteral("Quit Quorvel"), this);
    m_quitAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(m_quitAction, &QAction::triggered, this,
            [this] { requestQuit(m_coordinator->embeddedTerminalManager()); });

    m_tray = new QSystemTrayIcon(this);
    m_tray->setToolTip(QStringLiteral("Quorvel"));
    m_trayMenu = new QMenu();
    m_trayMenu->addAction(QStringLiteral("Open Board"), this,
                          [this] { openWindow(QLatin1String(kBoardId)); });
    m_trayMenu->addAction(QStringLiteral("Settings…"), this,
                          [this] { openWindow(QLatin1String(kSettingsId)); });
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(QStringLiteral("Quit Quorvel"), this,
                          [this] { requestQuit(m_coordinator->embeddedTerminalManager()); });
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            showPopover();
    });
    connect(m_coordinator->sessionMonitor(), &SessionMonitor::refreshApplied, this,
            &ApplicationScenes::updateTrayIcon);
    connect(m_coordinator->settings(), &AppSettings::providerFilterChanged, this,
            &ApplicationScenes::updateTrayIcon);
    updateTrayIcon();
    qApp->installEventFilter(this);
    m_tray->show();
    openWindow(QLatin1String(kBoardId));
    connect(m_coordinator->preferences(), &Preferences::problemChanged, this,
            &ApplicationScenes::tellPreferencesProblem);
    tellPreferencesProblem();
}

void ApplicationScenes::tellPreferencesProblem() {
    const auto problem = m_coordinator->preferences()->problem();
    if (!problem || problem == m_toldPreferencesProblem)
        return;
    m_toldPreferencesProblem = problem;
    openWindow(QLatin1String(kBoardId));
    const bool reset = problem->kind == PreferencesProblem::Kind::resetAtStart;
    showAlert(m_board, {reset ? QStringLiteral("Settings Were Reset") : QStringLiteral("Settings Not Saved"),
                        problem->message,
                        {{QStringLiteral("OK"), AlertButton::Role::normal, {}, true, true}},
                        {}});
}

ApplicationScenes::~ApplicationScenes() {
    qApp->removeEventFilter(this);
    m_app->setWindowOpener({});
    m_delegate->openBoardWindow = nullptr;
    m_delegate->reopenHandler = nullptr;
    m_delegate->activateApplication = nullptr;
    UsageDetailPanelManager::shared()->hidePanel();
    // The board goes with the app: where it was is kept first.
    if (m_board)
        if (auto* keeper = m_board->findChild<WindowGeometryKeeper*>(QString(), Qt::FindDirectChildrenOnly))
            keeper->recordNow();
    for (QWidget* w : {static_cast<QWidget*>(m_board.data()), m_onboarding.data(), m_settings.data(),
                       static_cast<QWidget*>(m_popover.data())})
        delete w;
    delete m_trayMenu;
}

void ApplicationScenes::updateTrayIcon() {
    m_tray->setIcon(m_coordinator->menuBarIcon());
}

bool ApplicationScenes::openWindow(const QString& id) {
    if (id == QLatin1String(kBoardId)) {
        if (!m_board) {
            m_board = new BoardWindow(m_coordinator, [this](const QString& other) { openWindow(other); });
            attachPlanArea(m_board);
            attachIssuesArea(m_board);
            // Where it was on this screen, else centred on it.
            const WindowGeometryStore places;
            if (!places.restore(m_board, QLatin1String(kBoardId)))
                placeNewWindow(m_board, nullptr);
            new WindowGeometryKeeper(m_board, QLatin1String(kBoardId), places);
        }
        bringForward(m_board);
        return true;
    }
    if (id == QLatin1String(kOnboardingId)) {
        // A new window (and a new setup state) for every opening.
        if (!m_onboarding) {
            m_onboarding = new OnboardingView(m_coordinator);
            addApplicationCommands(m_onboarding);
            placeNewWindow(m_onboarding, m_board);
        }
        // Over the board, so that a click on the board cannot bury it; alone, a window of its own
        // in the taskbar.
        m_onboarding->winId();
        m_onboarding->windowHandle()->setTransientParent(
            m_board && m_board->isVisible() ? m_board->windowHandle() : nullptr);
        bringForward(m_onboarding);
        return true;
    }
    if (id == QLatin1String(kSettingsId)) {
        if (!m_settings) {
            SettingsEnvironment environment;
            environment.coordinator = m_coordinator;
            environment.updater = m_updater;
            environment.openWindow = [this](const QString& other) { openWindow(other); };
            m_settings = new SettingsView(environment);
            m_settings->setAttribute(Qt::WA_DeleteOnClose);
            addApplicationCommands(m_settings);
            placeNewWindow(m_settings, m_board);
        }
        bringForward(m_settings);
        return true;
    }
    return false;
}

QWidget* ApplicationScenes::window(const QString& id) const {
    if (id == QLatin1String(kBoardId))
        return m_board;
    if (id == QLatin1String(kOnboardingId))
        return m_onboarding;
    if (id == QLatin1String(kSettingsId))
        return m_settings;
    return nullptr;
}

void ApplicationScenes::addApplicationCommands(QWidget* window) {
    // The board is left out: its File menu has the same two commands, and a shortcut two actions
    // of one window share would fire neither.
    if (!window->actions().contains(m_settingsAction))
        window->addAction(m_settingsAction);
    if (!window->actions().contains(m_quitAction))
        window->addAction(m_quitAction);
}

bool ApplicationScenes::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
            addApplicationCommands(dialog);
    }
    return QObject::eventFilter(watched, event);
}

BoardWindow* ApplicationScenes::boardWindow() const {
    return m_board;
}

bool ApplicationScenes::hasVisibleWindows() const {
    for (QWidget* w : {static_cast<QWidget*>(m_board.data()), m_onboarding.data(), m_settings.data()})
        if (w && w->isVisible())
            return true;
    return false;
}

void ApplicationScenes::showPopover() {
    if (!m_popover) {
        m_popover = new MenuBarPopover(m_coordinator, [this](const QString& id) { openWindow(id); });
        m_popover->setUsageStrip(new UsageStatusStrip(m_coordinator->usageService()));
        m_popover->setUsagePanelHider([] { UsageDetailPanelManager::shared()->hidePanel(); });
        m_popover->setUsagePanelWindow([]() -> QWidget* {
            UsageDetailPanelManager* panel = UsageDetailPanelManager::shared();
            return panel->isVisible() ? panel->panel() : nullptr;
        });
        addApplicationCommands(m_popover);
    }
    const QRect icon = m_tray->geometry();
    m_popover->toggle(icon.isValid() && !icon.isEmpty() ? std::optional(icon) : std::nullopt, QCursor::pos());
}

} // namespace quorvel
