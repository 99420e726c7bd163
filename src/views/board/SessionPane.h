#pragma once

#include "views/board/SessionPaneChoice.h"

#include <QStackedWidget>
#include <QUuid>

#include <functional>

namespace quorvel {

class EmbeddedTerminalManager;
class EmbeddedTerminalView;
class EmptyState;
class SessionDetailView;

// The leading part of the sessions detail: the terminal of a session being launched, the selected
// session's terminal, the "No Projects" face or the "Select a Session" placeholder. Terminals
// come from the manager by key, so coming back to a session shows its running terminal again and
// a promoted launch keeps its process.
class SessionPane : public QStackedWidget {
    Q_OBJECT
public:
    explicit SessionPane(EmbeddedTerminalManager* manager, QWidget* parent = nullptr);

    void show(const SessionPaneChoice& choice, const QUuid& presentationID);
    SessionPaneChoice::Kind kind() const { return m_kind; }
    EmbeddedTerminalView* launchHost() const { return m_launchHost; }
    SessionDetailView* sessionDetail() const { return m_sessionDetail; }
    EmptyState* noProjects() const { return m_noProjects; }
    EmptyState* selectSession() const { return m_selectSession; }
    // The host of the terminal on show (launch or session), or null.
    EmbeddedTerminalView* shownHost() const;
    // The terminal on show, attached and revealed, or null.
    QWidget* shownTerminal() const;
    // Asked whether a terminal shown may take the keys: `started` is true for a launch's
    // terminal just started (the user asked for it).
    void setFocusGate(std::function<bool(const QString& key, bool started)> gate);
    // Gives the keys to the terminal of `key` when it is on show now.
    bool focusShownTerminal(const QString& key);

signals:
    // "Open Directory..." on the "No Projects" face.
    void openDirectoryRequested();

private:
    EmbeddedTerminalManager* m_manager;
    EmbeddedTerminalView* m_launchHost;
    SessionDetailView* m_sessionDetail;
    EmptyState* m_noProjects;
    EmptyState* m_selectSession;
    SessionPaneChoice::Kind m_kind = SessionPaneChoice::Kind::selectSession;
};

} // namespace quorvel
