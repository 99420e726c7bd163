// Session titles, session lists and actions, project links and the tray icon.
#include "app/MenuBarViewModel.h"
#include "system/DebugLine.h"

#include "github/GitHubService.h"
#include "model/SessionKey.h"
#include "sessions/SessionMonitor.h"
#include "system/MonitoredRepoStore.h"
#include "system/ProjectIcons.h"
#include "system/StartTask.h"
#include "terminal/EmbeddedTerminalManager.h"

#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace quorvel {

namespace {

// Counts and cuts in user-perceived characters, so an emoji or an accented letter is never split.
QList<qsizetype> graphemeBoundaries(const QString& text) {
    QList<qsizetype> bounds;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype pos = finder.toNextBoundary(); pos != -1; pos = finder.toNextBoundary())
        bounds.append(pos);
    return bounds;
}

std::optional<QString> present(const std::optional<QString>& text) {
    if (text && !text->trimmed().isEmpty())
        return text;
    return std::nullopt;
}

QString firstLine(const QString& text) {
    static const QRegularExpression lineBreak(
        QStringLiteral("[\\n\\r\\x{2028}\\x{2029}\\x{0B}\\x{0C}\\x{85}]"));
    const auto match = lineBreak.match(text);
    return match.hasMatch() ? text.left(match.capturedStart()) : text;
}

} // namespace

QString MenuBarViewModel::shortened(const QString& text, int limit) {
    const QList<qsizetype> bounds = graphemeBoundaries(text);
    if (bounds.size() <= limit)
        return text;
    return text.left(bounds.at(limit - 4)) + QStringLiteral("…");
}

QString MenuBarViewModel::cleanedMessage(const QString& text) {
    static const QRegularExpression pasted(QStringLiteral("\\[Pasted text.*?\\]"),
                                           QRegularExpression::DotMatchesEverythingOption);
    QString cleaned = text;
    cleaned.remove(pasted);
    return cleaned.trimmed();
}

QString MenuBarViewModel::sessionDisplayTitle(const AgentSession& session) const {
    if (const auto name = present(session.customName))
        return shortened(*name, 50);
    if (const auto cached = present(m_issueTitleBySessionID.value(sessionKey(session))))
        return shortened(*cached, 50);
    if (const auto memory = present(session.sessionMemoryTitle))
        return shortened(*memory, 50);
    if (session.firstUserMessage) {
        const QString cleaned = firstLine(cleanedMessage(*session.firstUserMessage));
        if (!cleaned.isEmpty())
            return shortened(cleaned, 80);
    }
    const auto& links = m_linker->projectLinks();
    if (const auto link = links.constFind(session.projectPath); link != links.constEnd() && link->issue)
        return shortened(link->issue->title, 50);
    const QString display = firstLine(cleanedMessage(session.displayText.trimmed()));
    if (!display.isEmpty())
        return shortened(display, 60);
    return QStringLiteral("Session ") + session.id.left(8) + QStringLiteral("…");
}

bool MenuBarViewModel::usesFallbackTitle(const AgentSession& session) const {
    if (present(session.customName) || present(m_issueTitleBySessionID.value(sessionKey(session))) ||
        present(session.sessionMemoryTitle))
        return false;
    if (session.firstUserMessage && !firstLine(cleanedMessage(*session.firstUserMessage)).isEmpty())
        return false;
    const auto& links = m_linker->projectLinks();
    const auto link = links.constFind(session.projectPath);
    return !(link != links.constEnd() && link->issue);
}

std::optional<QString> MenuBarViewModel::sessionSubtitle(const AgentSession& session) const {
    const bool named = present(session.customName).has_value() ||
                       present(m_issueTitleBySessionID.value(sessionKey(session)));
    if (session.sessionMemoryTitle) {
        const bool memoryEmpty = session.sessionMemoryTitle->trimmed().isEmpty();
        if (named && !memoryEmpty)
            return shortened(*session.sessionMemoryTitle, 80);
        if (!named && memoryEmpty)
            return std::nullopt;
    } else if (!named) {
        return std::nullopt;
    }
    if (!session.firstUserMessage)
        return std::nullopt;
    const QString cleaned = firstLine(cleanedMessage(*session.firstUserMessage));
    if (cleaned.isEmpty())
        return std::nullopt;
    return shortened(cleaned, 80);
}

std::optional<QString> MenuBarViewModel::sessionLongTitle(const AgentSession& session) const {
    if (!session.firstUserMessage)
        return std::nullopt;
    const QString cleaned = firstLine(cleanedMessage(*session.firstUserMessage));
    if (cleaned.isEmpty())
        return std::nullopt;
    return shortened(cleaned, 80);
}

QList<AgentSession> MenuBarViewModel::sessionsForSelection() const {
    QList<AgentSession> sessions;
    for (const AgentSession* session :
         sessionsForSelection(m_sessionMonitor->projects(), m_settings->providerFilter(), m_selectedProject,
                              m_settings->showExperimentalWorktrees(), m_selectedMenuBarWorkspaceID))
        sessions.append(*session);
    return sessions;
}

QList<const AgentSession*> MenuBarViewModel::sessionsForSelection(const QList<Project>& projects,
                                                                  Provider provider,
                                                                  const std::optional<Project>& selected,
                                                                  bool showWorktrees,
                                                                  const QString& workspaceID) {
    const auto hasProvider = [provider](const QList<AgentSession>& sessions) {
        return std::any_of(sessions.cbegin(), sessions.cend(),
                           [provider](const AgentSession& s) { return s.provider == provider; });
    };
    // The chosen project counts while it has sessions of the provider.
    const QList<AgentSession>* only = nullptr;
    if (selected)
        for (const Project& p : projects)
            if (p.id == selected->id && hasProvider(p.sessions)) {
                only = &p.sessions;
                if (showWorktrees && p.workspaces.size() >= 2)
                    for (const Workspace& w : p.workspaces)
                        if (w.id == workspaceID) {
                            only = &w.sessions;
                            break;
                        }
                break;
            }
    // Newest first, equal times in list order. The times are read once: comparing date-times
    // converts them each time.
    QList<std::pair<qint64, const AgentSession*>> order;
    const auto take = [&order, provider](const QList<AgentSession>& sessions) {
        for (const AgentSession& session : sessions)
            if (session.provider == provider)
                order.append({session.lastActive.toMSecsSinceEpoch(), &session});
    };
    if (only) {
        take(*only);
    } else {
        for (const Project& p : projects)
            take(p.sessions);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<const AgentSession*> sorted;
    sorted.reserve(order.size());
    for (const auto& entry : std::as_const(order))
        sorted.append(entry.second);
    return sorted;
}

QList<AgentSession> MenuBarViewModel::pinnedSessions() const {
    QList<AgentSession> result;
    for (const AgentSession& s : m_sessionMonitor->pinnedSessions())
        if (s.provider == m_settings->providerFilter())
            result.append(s);
    return result;
}

std::optional<AgentSession> MenuBarViewModel::session(const QString& keyOrIdentifier) const {
    auto matches = [&](const AgentSession& s) {
        return sessionKey(s) == keyOrIdentifier || s.id == keyOrIdentifier;
    };
    for (const Project& project : m_sessionMonitor->projects())
        for (const AgentSession& s : project.sessions)
            if (matches(s))
                return s;
    for (const AgentSession& s : m_sessionMonitor->pinnedSessions())
        if (matches(s))
            return s;
    for (const AgentSession& s : m_sessionMonitor->dismissedSessions())
        if (matches(s))
            return s;
    return std::nullopt;
}

void MenuBarViewModel::resumeSession(const AgentSession& session) {
    printDebugLine(QStringLiteral("[Resume] Tapped for session: ") + session.id);
    if (m_settings->resumeInBoard()) {
        printDebugLine(QStringLiteral("[Resume] Opening in Quorvel Board"));
        setPendingResumeSessionID(sessionKey(session));
        return;
    }
    // A session that runs in one of the app's own terminals is shown there: no outside window
    // can be brought to the front for it.
    const auto& terminals = m_embeddedTerminalManager->terminals();
    if (const auto entry = terminals.constFind(sessionKey(session));
        entry != terminals.constEnd() && (*entry)->delegate && (*entry)->delegate->isProcessAlive) {
        printDebugLine(QStringLiteral("[Resume] Running in the board; showing it there"));
        setPendingResumeSessionID(sessionKey(session));
        emit boardRequested();
        return;
    }
    startTask(m_launcher, "resumeInTerminal", m_launcher->resumeInTerminal(session));
}

void MenuBarViewModel::dismissSession(const AgentSession& session) {
    m_sessionMonitor->dismissSession(sessionKey(session));
    raiseSessionVersion();
}

void MenuBarViewModel::pinSession(const AgentSession& session) {
    m_sessionMonitor->pinSession(sessionKey(session));
    raiseSessionVersion();
}

void MenuBarViewModel::unpinSession(const AgentSession& session) {
    m_sessionMonitor->unpinSession(sessionKey(session));
    raiseSessionVersion();
}

void MenuBarViewModel::renameSession(const AgentSession& session, const QString& name) {
    m_sessionMonitor->renameSession(sessionKey(session), name);
    raiseSessionVersion();
}

void MenuBarViewModel::updateBranch(const QString& branch, const QString& workspacePath,
                                    const QString& projectPath) {
    m_sessionMonitor->updateWorkspaceBranch(branch, workspacePath);
    m_linker->takeBranch(branch, projectPath);
}

std::optional<QString> MenuBarViewModel::projectIcon(const AgentSession& session) const {
    for (const Project& project : m_sessionMonitor->projects())
        if (project.path == session.projectPath)
            return quorvel::projectIcon(session.projectPath, *m_preferences);
    return std::nullopt;
}

QIcon MenuBarViewModel::menuBarIcon() const {
    QIcon symbol =
        QIcon::fromTheme(QStringLiteral("utilities-terminal"), QIcon(QStringLiteral(":/icons/quorvel.svg")));
    std::optional<QColor> accent;
    if (hasWaitingSessions())
        accent = QColor(255, 149, 0);
    else if (hasStaleSessions())
        accent = QColor(255, 59, 48);
    if (!accent) {
        symbol.setIsMask(true);
        return symbol;
    }
    QPixmap pixmap = symbol.pixmap(32, 32);
    if (pixmap.isNull()) {
        pixmap = QPixmap(32, 32);
        pixmap.fill(Qt::transparent);
    }
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(*accent);
    // A dot of 5/16 of the side, 1/16 in from the upper right corner.
    const qreal side = pixmap.width() / pixmap.devicePixelRatio();
    const qreal dot = side * 5.0 / 16.0;
    painter.drawEllipse(QRectF(side - dot - side / 16.0, side / 16.0, dot, dot));
    painter.end();
    return QIcon(pixmap);
}

} // namespace quorvel
