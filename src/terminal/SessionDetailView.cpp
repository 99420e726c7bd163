#include "terminal/SessionDetailView.h"

#include "model/SessionKey.h"
#include "terminal/EmbeddedTerminalView.h"

#include <QVBoxLayout>

namespace quorvel {

SessionDetailView::SessionDetailView(QWidget* parent)
    : QWidget(parent)
    , m_host(new EmbeddedTerminalView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_host);
}

void SessionDetailView::present(const AgentSession& session, const QUuid& presentationID,
                                bool skipPermissions) {
    m_session = session;
    m_presentationID = presentationID;
    m_skipPermissions = skipPermissions;
    refresh();
}

void SessionDetailView::setSession(const AgentSession& session) {
    if (m_session == session)
        return;
    m_session = session;
    refresh();
}

void SessionDetailView::setPresentationID(const QUuid& presentationID) {
    if (m_presentationID == presentationID)
        return;
    m_presentationID = presentationID;
    refresh();
}

void SessionDetailView::setSkipPermissions(bool skipPermissions) {
    if (m_skipPermissions == skipPermissions)
        return;
    m_skipPermissions = skipPermissions;
    refresh();
}

void SessionDetailView::setManager(EmbeddedTerminalManager* manager) {
    if (m_manager == manager)
        return;
    m_manager = manager;
    refresh();
}

void SessionDetailView::refresh() {
    if (!m_session || !m_manager)
        return;
    const TerminalLaunchSpec spec{m_session->projectPath, TerminalLaunchMode::resume(m_session->id),
                                  m_skipPermissions, m_session->provider};
    m_host->setInputs(sessionKey(m_session->provider, m_session->id), m_presentationID, spec, m_manager);
}

} // namespace quorvel
