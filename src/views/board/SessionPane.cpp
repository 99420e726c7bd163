#include "views/board/SessionPane.h"

#include "terminal/EmbeddedTerminalView.h"
#include "terminal/SessionDetailView.h"
#include "views/common/EmptyState.h"

#include <QPushButton>

namespace quorvel {

SessionPane::SessionPane(EmbeddedTerminalManager* manager, QWidget* parent)
    : QStackedWidget(parent)
    , m_manager(manager)
    , m_launchHost(new EmbeddedTerminalView(this))
    , m_sessionDetail(new SessionDetailView(this))
    , m_noProjects(new EmptyState(QStringLiteral("folder.badge.plus"), QStringLiteral("No Projects"),
                                  QStringLiteral("Open a directory to start your first Claude Code session."),
                                  this))
    , m_selectSession(new EmptyState(
          QStringLiteral("terminal"), QStringLiteral("Select a Session"),
          QStringLiteral("Choose a session from the sidebar to view its conversation."), this)) {
    setObjectName(QStringLiteral("sessionPane"));
    m_launchHost->setObjectName(QStringLiteral("launchTerminal"));
    m_sessionDetail->setObjectName(QStringLiteral("sessionTerminal"));
    m_sessionDetail->setManager(manager);
    QPushButton* open =
        m_noProjects->addAction(QStringLiteral("Open Directory..."), QStringLiteral("folder"));
    connect(open, &QPushButton::clicked, this, &SessionPane::openDirectoryRequested);
    addWidget(m_launchHost);
    addWidget(m_sessionDetail);
    addWidget(m_noProjects);
    addWidget(m_selectSession);
    setCurrentWidget(m_selectSession);
}

EmbeddedTerminalView* SessionPane::shownHost() const {
    if (currentWidget() == m_launchHost)
        return m_launchHost;
    if (currentWidget() == m_sessionDetail)
        return m_sessionDetail->terminalHost();
    return nullptr;
}

QWidget* SessionPane::shownTerminal() const {
    EmbeddedTerminalView* host = shownHost();
    if (!host || !host->terminal() || host->terminal()->parentWidget() != host || host->isStabilizing() ||
        EmbeddedTerminalView::isTerminalHidden(host->terminal()))
        return nullptr;
    return host->terminal();
}

void SessionPane::setFocusGate(std::function<bool(const QString& key, bool started)> gate) {
    // A launch's new terminal is the one the user just asked for; any other waits for a choice.
    m_launchHost->setFocusGate(
        [gate, host = m_launchHost](const QString& key) { return gate(key, host->startedTerminal()); });
    m_sessionDetail->terminalHost()->setFocusGate([gate](const QString& key) { return gate(key, false); });
}

bool SessionPane::focusShownTerminal(const QString& key) {
    EmbeddedTerminalView* host = shownHost();
    return host && host->terminalKey() == key && host->focusShownTerminal();
}

void SessionPane::show(const SessionPaneChoice& choice, const QUuid& presentationID) {
    m_kind = choice.kind;
    switch (choice.kind) {
    case SessionPaneChoice::Kind::newSessionTerminal:
        m_launchHost->setInputs(choice.terminalKey, presentationID, choice.launchSpec, m_manager);
        setCurrentWidget(m_launchHost);
        break;
    case SessionPaneChoice::Kind::selectedSession:
        m_sessionDetail->present(*choice.session, presentationID, choice.launchSpec.skipPermissions);
        setCurrentWidget(m_sessionDetail);
        break;
    case SessionPaneChoice::Kind::noProjects:
        setCurrentWidget(m_noProjects);
        break;
    case SessionPaneChoice::Kind::selectSession:
        setCurrentWidget(m_selectSession);
        break;
    }
}

} // namespace quorvel
