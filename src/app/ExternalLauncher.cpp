#include "app/ExternalLauncher.h"

#include "app/AppSettings.h"
#include "app/SystemTerminal.h"
#include "system/DebugLine.h"

#include "model/PendingSession.h"
#include "model/SessionKey.h"
#include "system/AgentCommands.h"
#include "system/AgentProcesses.h"
#include "system/SharedNetwork.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace quorvel {

namespace {

// The workspace, else the project, directly inside `folder`: the entry a build tool opens.
std::optional<QString> buildToolDocument(const QString& folder) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    for (const char* extension : {"xcworkspace", "xcodeproj"})
        for (const QFileInfo& entry : entries)
            if (entry.suffix() == QLatin1String(extension))
                return entry.absoluteFilePath();
    return std::nullopt;
}

} // namespace

ExternalLauncher::ExternalLauncher(AppSettings* settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings) {}

void ExternalLauncher::setRunError(const std::optional<QString>& message) {
    if (m_runError == message)
        return;
    m_runError = message;
    emit runErrorChanged();
}

void ExternalLauncher::setToolLaunchError(const std::optional<QString>& message) {
    if (m_toolLaunchError == message)
        return;
    m_toolLaunchError = message;
    emit toolLaunchErrorChanged();
}

// ---- resume ----

QCoro::Task<void> ExternalLauncher::resumeInTerminal(AgentSession session) {
    QPointer<ExternalLauncher> self(this);
    const bool running = co_await isSessionProcessRunning(session.id);
    if (!self)
        co_return;
    printDebugLine(QStringLiteral("[Resume] isSessionProcessRunning = ") +
                   (running ? QStringLiteral("true") : QStringLiteral("false")));
    if (running) {
        // A running terminal window cannot be brought to the front from here on Linux.
        printDebugLine(QStringLiteral("[Resume] Focusing existing Terminal window"));
        co_return;
    }
    printDebugLine(QStringLiteral("[Resume] Launching new Terminal with claude --resume"));
    launchResumeCommandFile(session);
}

QCoro::Task<bool> ExternalLauncher::isSessionProcessRunning(QString sessionId) {
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9\\-]+$"));
    if (!pattern.match(sessionId).hasMatch()) {
        printDebugLine(QStringLiteral("[Resume] Invalid session ID format, rejecting: ") + sessionId);
        co_return false;
    }
    // Off the main thread: reading a process's command line can stall while that process is busy
    // in the kernel. (A named future: GCC 12 mishandles temporaries inside an awaited expression.)
    QFuture<bool> lookup = QtConcurrent::run([sessionId] { return isAgentProcessRunning(sessionId); });
    const bool running = co_await lookup;
    printDebugLine(running ? QStringLiteral("[Resume] Agent process found for the session")
                           : QStringLiteral("[Resume] No agent process for the session (not running)"));
    co_return running;
}

std::optional<QString> ExternalLauncher::launchResumeCommandFile(const AgentSession& session) {
    QString error;
    const auto script = SystemTerminal::writeScript(
        SystemTerminal::scriptFileName(QStringLiteral("quorvel-resume-"), session.id.left(8)),
        session.directory(), resumeCommand(session.id, m_settings->skipPermissions(), session.provider),
        &error);
    std::optional<QString> failure;
    if (!script)
        failure = error;
    else
        failure = SystemTerminal::openInTerminal(*script);
    if (failure) {
        if (script)
            QFile::remove(*script);
        printDebugLine(QStringLiteral("[Resume] Failed to create/launch .command file: ") + *failure);
        return failure;
    }
    printDebugLine(QStringLiteral("[Resume] Launched .command file: ") + *script);
    return std::nullopt;
}

// ---- run presets ----

QString ExternalLauncher::runCommand(RunToolPreset preset) {
    switch (preset) {
    case RunToolPreset::xcode:
        return {};
    case RunToolPreset::flutter:
        return QStringLiteral("flutter run");
    case RunToolPreset::web:
        return QStringLiteral("npm run dev");
    case RunToolPreset::reactNative:
        return QStringLiteral("npx react-native run-ios");
    case RunToolPreset::rust:
        return QStringLiteral("cargo run");
    case RunToolPreset::go:
        return QStringLiteral("go run .");
    }
    return {};
}

QString ExternalLauncher::runPresetLabel(RunToolPreset preset) {
    switch (preset) {
    case RunToolPreset::xcode:
        return QStringLiteral("Xcode");
    case RunToolPreset::flutter:
        return QStringLiteral("Flutter");
    case RunToolPreset::web:
        return QStringLiteral("Web (npm)");
    case RunToolPreset::reactNative:
        return QStringLiteral("React Native");
    case RunToolPreset::rust:
        return QStringLiteral("Rust");
    case RunToolPreset::go:
        return QStringLiteral("Go");
    }
    return {};
}

void ExternalLauncher::runProject(const QString& folder) {
    if (m_settings->runToolPreset() == RunToolPreset::xcode) {
        runInXcode(folder);
        return;
    }
    if (const auto error = runInTerminal(runCommand(m_settings->runToolPreset()), folder))
        setRunError(error);
}

std::optional<QString> ExternalLauncher::runInTerminal(const QString& command, const QString& folder) {
    QString error;
    const auto script = SystemTerminal::writeScript(
        SystemTerminal::scriptFileName(QStringLiteral("quorvel-run-"), QFileInfo(folder).fileName()), folder,
        command, &error);
    if (!script)
        return error;
    if (auto failure = SystemTerminal::openInTerminal(*script)) {
        QFile::remove(*script);
        return failure;
    }
    return std::nullopt;
}

void ExternalLauncher::runInXcode(const QString&) {
    setRunError(QStringLiteral("Xcode is not available on Linux. Choose another run preset in Settings."));
}

// ---- external tools ----

std::optional<QString> ExternalLauncher::launchTool(const QString& applicationPath, const QString& toolName,
                                                    const QString& folder) {
    const QFileInfo application(applicationPath);
    const QString missing =
        QStringLiteral("%1 was not found at %2. Choose the application in Settings.")
            .arg(toolName.isEmpty() ? QStringLiteral("The tool") : toolName, applicationPath);
    if (applicationPath.endsWith(QLatin1String(".desktop"))) {
        const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        if (!application.isFile() || gio.isEmpty())
            return missing;
        if (!QProcess::startDetached(gio, {QStringLiteral("launch"), applicationPath, folder}, folder))
            return QStringLiteral("%1 could not be started.").arg(applicationPath);
        return std::nullopt;
    }
    if (!application.isFile() || !application.isExecutable())
        return missing;
    if (!QProcess::startDetached(applicationPath, {folder}, folder))
        return QStringLiteral("%1 could not be started.").arg(applicationPath);
    return std::nullopt;
}

void ExternalLauncher::openProjectInBuildTool(const QString& folder) {
    if (!m_settings->buildToolPath().isEmpty()) {
        if (const auto error = launchTool(m_settings->buildToolPath(), m_settings->buildToolName(), folder))
            setToolLaunchError(error);
        return;
    }
    if (const auto document = buildToolDocument(folder))
        QDesktopServices::openUrl(QUrl::fromLocalFile(*document));
}

void ExternalLauncher::openInGitTool(const QString& folder) {
    if (const auto error = launchTool(m_settings->gitToolPath(), m_settings->gitToolName(), folder))
        setToolLaunchError(error);
}

bool ExternalLauncher::openURLString(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!isHttpsOrLoopbackUrl(url))
        return false;
    return QDesktopServices::openUrl(url);
}

// ---- worktree launch ----

std::optional<QString> ExternalLauncher::launchWorktreeSession(const QString& worktreeName,
                                                               const QString& projectPath) {
    if (worktreeName.isEmpty())
        return std::nullopt;
    auto fail = [](const QString& reason) {
        printDebugLine(QStringLiteral("[Worktree] Failed to create worktree session: ") + reason);
        return std::optional<QString>(reason);
    };
    if (worktreeName.startsWith(QLatin1Char('-')))
        return fail(QStringLiteral("A worktree name cannot start with \"-\"."));
    const QString command = newSessionCommand(PendingSession::newLaunchKey(), worktreeName,
                                              m_settings->skipPermissions(), m_settings->providerFilter());
    QString error;
    const auto script = SystemTerminal::writeScript(
        SystemTerminal::scriptFileName(QStringLiteral("quorvel-worktree-"), worktreeName), projectPath,
        command, &error);
    if (!script)
        return fail(error);
    if (const auto failure = SystemTerminal::openInTerminal(*script)) {
        QFile::remove(*script);
        return fail(*failure);
    }
    printDebugLine(QStringLiteral("[Worktree] Launched worktree session '") + worktreeName +
                   QStringLiteral("' in '") + projectPath + QLatin1Char('\''));
    return std::nullopt;
}

} // namespace quorvel
