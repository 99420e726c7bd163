// Runs the session monitor once over a home folder and prints what it found as JSON: start, first
// refresh, replay of the events file, one more refresh, then the workspaces' branches.
//
//   session-snapshot [--home DIR]
//
// With --home the monitor reads DIR as the user's home (and keeps its preferences under
// DIR/.config). For debugging and measuring; not installed.
#include "model/SessionKey.h"
#include "sessions/SessionMonitor.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

using namespace quorvel;

namespace {

QJsonValue optionalText(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonObject sessionJson(const AgentSession& session) {
    return QJsonObject{
        {"key", sessionKey(session)},
        {"id", session.id},
        {"projectPath", session.projectPath},
        {"displayText", session.displayText},
        {"startedAt", session.startedAt.toUTC().toString(Qt::ISODateWithMs)},
        {"lastActive", session.lastActive.toUTC().toString(Qt::ISODateWithMs)},
        {"state", rawValue(session.state)},
        {"provider", rawValue(session.provider)},
        {"customName", optionalText(session.customName)},
        {"sessionMemoryTitle", optionalText(session.sessionMemoryTitle)},
        {"firstUserMessage", optionalText(session.firstUserMessage)},
        {"workingDirectory", optionalText(session.workingDirectory)},
        {"rolloutFilePath", optionalText(session.rolloutFilePath)},
    };
}

QJsonArray sessionsJson(const QList<AgentSession>& sessions) {
    QJsonArray array;
    for (const AgentSession& session : sessions)
        array.append(sessionJson(session));
    return array;
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const qsizetype homeAt = arguments.indexOf(QStringLiteral("--home"));
    if (homeAt >= 0) {
        if (homeAt + 1 >= arguments.size()) {
            std::fprintf(stderr, "usage: session-snapshot [--home DIR]\n");
            return 2;
        }
        const QByteArray home = arguments.at(homeAt + 1).toLocal8Bit();
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", home + "/.config");
        qputenv("XDG_DATA_HOME", home + "/.local/share");
    }
    QCoreApplication app(argc, argv);
    // Timed debug lines would be measured along with the work.
    QLoggingCategory::setFilterRules(QStringLiteral("com.tavrik.Quorvel.*.debug=false"));

    SessionMonitor monitor;
    QSignalSpy applied(&monitor, &SessionMonitor::refreshApplied);
    monitor.startMonitoring(); // first refresh, watchers, replay of the events file
    if (!applied.wait(120000)) {
        std::fprintf(stderr, "session-snapshot: the first refresh did not finish\n");
        return 1;
    }
    QSignalSpy branches(&monitor, &SessionMonitor::workspaceBranchesRefreshed);
    applied.clear();
    monitor.refreshSessions();
    if (applied.isEmpty() && !applied.wait(120000)) {
        std::fprintf(stderr, "session-snapshot: the second refresh did not finish\n");
        return 1;
    }
    // The branch run that the last applied refresh started.
    if (!monitor.projects().isEmpty() && branches.isEmpty())
        branches.wait(60000);

    QJsonArray projects;
    for (const Project& project : monitor.projects()) {
        QJsonArray workspaces;
        for (const Workspace& workspace : project.workspaces) {
            workspaces.append(QJsonObject{{"name", workspace.name},
                                          {"path", workspace.path},
                                          {"isMain", workspace.isMain},
                                          {"currentBranch", optionalText(workspace.currentBranch)},
                                          {"sessions", sessionsJson(workspace.sessions)}});
        }
        projects.append(QJsonObject{{"id", project.id}, {"path", project.path}, {"workspaces", workspaces}});
    }
    const QJsonObject snapshot{{"projects", projects},
                               {"pinned", sessionsJson(monitor.pinnedSessions())},
                               {"dismissed", sessionsJson(monitor.dismissedSessions())}};
    QTextStream(stdout) << QJsonDocument(snapshot).toJson(QJsonDocument::Indented);
    return 0;
}
