#include "views/board/BoardWindow.h"

#include "app/MenuBarViewModel.h"
#include "sessions/SessionMonitor.h"
#include "system/Preferences.h"
#include "terminal/EmbeddedTerminalManager.h"

#include <QApplication>
#include <QEvent>
#include <QMenuBar>

namespace quorvel {

BoardWindow::BoardWindow(MenuBarViewModel* coordinator, std::function<void(const QString&)> openWindow,
                         QWidget* parent)
    : QMainWindow(parent)
    , m_coordinator(coordinator)
    , m_boardViewModel(new QuorvelBoardViewModel(coordinator->issueWorkLinkStore(), this))
    , m_boardMode(boardModeFromStored(coordinator->preferences()->value(QLatin1String(kBoardModeKey)))) {
    setObjectName(QLatin1String(kWindowId));
    setWindowTitle(QStringLiteral("Quorvel"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 700);
    setCentralWidget(new QWidget(this));
    buildMenus(openWindow);
    updateCommandStates();

    // A promoted launch keeps its running terminal: the cached terminal moves to the session key.
    QPointer<EmbeddedTerminalManager> terminals(coordinator->embeddedTerminalManager());
    m_boardViewModel->setOnSessionIDPromoted([terminals](const QString& oldKey, const QString& newKey) {
        if (terminals)
            terminals->rekeyTerminal(oldKey, newKey);
    });
    // After each refresh the pending launch is matched against every monitored session.
    SessionMonitor* monitor = coordinator->sessionMonitor();
    connect(monitor, &SessionMonitor::refreshApplied, this, [this, monitor] {
        QList<AgentSession> sessions;
        for (const Project& project : monitor->projects())
            sessions.append(project.sessions);
        m_boardViewModel->resolvePendingSession(sessions);
    });
}

void BoardWindow::setBoardMode(BoardMode mode) {
    if (mode == m_boardMode)
        return;
    m_boardMode = mode;
    m_coordinator->preferences()->setValue(QLatin1String(kBoardModeKey), rawValue(mode));
    emit boardModeChanged();
    updateCommandStates();
}

FocusedValues BoardWindow::focusedValues() {
    FocusedValues values;
    QPointer<BoardWindow> self(this);
    values.boardMode = BoardModeBinding{[self] { return self ? self->m_boardMode : BoardMode::sessions; },
                                        [self](BoardMode mode) {
                                            if (self)
                                                self->setBoardMode(mode);
                                        }};
    values.planViewModel = m_plan;
    values.gitActionsState = m_toasts;
    values.createIssueAction = m_createIssueAction;
    values.newSessionAction = m_newSessionAction;
    return values;
}

void BoardWindow::setPlanValues(PlanCommandTarget* plan, ToastTarget* toasts) {
    m_plan = plan;
    m_toasts = toasts;
    updateCommandStates();
}

void BoardWindow::buildMenus(const std::function<void(const QString&)>& openWindow) {
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
    QMenu* plan = menuBar()->addMenu(QStringLiteral("Plan"));
    for (const MenuItemSpec& item : boardMenuItems()) {
        QMenu* menu = item.menuTitle == QLatin1String("File")   ? file
                      : item.menuTitle == QLatin1String("View") ? view
                                                                : plan;
        if (item.separatorBefore)
            menu->addSeparator();
        QAction* action = menu->addAction(item.title);
        action->setShortcut(item.shortcut);
        const MenuCommand command = item.command;
        connect(action, &QAction::triggered, this, [this, command] {
            performCommand(command, focusedValues(), MenuEnvironment::desktop());
            updateCommandStates();
        });
        m_commandActions.append({command, action});
    }
    file->addSeparator();
    QAction* settings = file->addAction(QStringLiteral("Settings…"));
    settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    connect(settings, &QAction::triggered, this, [openWindow] { openWindow(QStringLiteral("settings")); });
    QAction* quit = file->addAction(QStringLiteral("Quit Quorvel"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(quit, &QAction::triggered, qApp, &QApplication::quit);
}

void BoardWindow::updateCommandStates() {
    const bool focused = isActiveWindow() || !QApplication::activeWindow();
    const FocusedValues values = focused ? focusedValues() : FocusedValues{};
    for (const auto& [command, action] : m_commandActions)
        action->setEnabled(isCommandEnabled(command, values));
}

bool BoardWindow::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        updateCommandStates();
    return handled;
}

} // namespace quorvel
