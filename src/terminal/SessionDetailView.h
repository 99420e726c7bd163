#pragma once

#include "model/AgentSession.h"

#include <QUuid>
#include <QWidget>

#include <optional>

namespace quorvel {

class EmbeddedTerminalManager;
class EmbeddedTerminalView;

// One session's terminal: the session key ("claude:<id>" or "codex:<id>") and a resume launch
// for the session, hosted by an EmbeddedTerminalView. The board binds the presentation
// identifier (its view model's terminalPresentationID) and the coordinator's skipPermissions
// setting and manager; each change updates the hosted terminal.
class SessionDetailView : public QWidget {
    Q_OBJECT
public:
    explicit SessionDetailView(QWidget* parent = nullptr);

    void setSession(const AgentSession& session);
    void setPresentationID(const QUuid& presentationID);
    void setSkipPermissions(bool skipPermissions);
    void setManager(EmbeddedTerminalManager* manager);

    std::optional<AgentSession> session() const { return m_session; }
    EmbeddedTerminalView* terminalHost() const { return m_host; }

private:
    void refresh();

    EmbeddedTerminalView* m_host;
    std::optional<AgentSession> m_session;
    QUuid m_presentationID;
    bool m_skipPermissions = false;
    EmbeddedTerminalManager* m_manager = nullptr;
};

} // namespace quorvel
