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
// setting and manager; each change updates the hosted terminal. Only what the terminal is made
// from counts: a change of the session's other fields (its title, its state) changes nothing.
class SessionDetailView : public QWidget {
    Q_OBJECT
public:
    explicit SessionDetailView(QWidget* parent = nullptr);

    // Sets the session, the presentation and the setting together: one update of the host, never
    // one for a half-made choice (the new presentation with the old session).
    void present(const AgentSession& session, const QUuid& presentationID, bool skipPermissions);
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
