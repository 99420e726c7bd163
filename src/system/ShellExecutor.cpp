#include "system/ShellExecutor.h"

#include "model/ShellQuoting.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSet>
#include <QStringDecoder>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <utility>

#include <csignal>
#include <unistd.h>

namespace quorvel {

namespace shellexecutor {
namespace {

// Long enough for git to remove its lock files after SIGTERM; short enough that Cancel is felt.
constexpr std::chrono::milliseconds kCancelGrace{3000};
// Quitting waits at most this long for children to go.
constexpr std::chrono::milliseconds kQuitGrace{1000};

QSet<QProcess*>& runningChildren() {
    static QSet<QProcess*> children;
    return children;
}

// Every child runs in a process group of its own (setsid), led by itself: the signal reaches
// what it started too (a hook, ssh, a credential helper).
void signalGroup(qint64 pid, int signal) {
    if (pid > 0)
        ::kill(-pid_t(pid), signal);
}

void endChildrenAtQuit() {
    static bool connected = false;
    if (connected || !QCoreApplication::instance())
        return;
    connected = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [] { ShellExecutor::endAllChildren(kQuitGrace); });
}

} // namespace
} // namespace shellexecutor

void ProcessCancellation::cancel() {
    m_cancelled = true;
    for (const QPointer<QProcess>& process : std::as_const(m_running)) {
        if (!process || process->state() == QProcess::NotRunning)
            continue;
        const qint64 pid = process->processId();
        shellexecutor::signalGroup(pid, SIGTERM);
        // By process id, not through the QProcess: git may be gone while a hook it started lingers.
        QTimer::singleShot(shellexecutor::kCancelGrace, QCoreApplication::instance(),
                           [pid] { shellexecutor::signalGroup(pid, SIGKILL); });
    }
}

void ProcessCancellation::adopt(QProcess* process) {
    m_running.removeAll(nullptr);
    m_running.append(process);
}

void ShellExecutor::endAllChildren(std::chrono::milliseconds grace) {
    const QList<QProcess*> children = shellexecutor::runningChildren().values();
    for (QProcess* child : children)
        if (child->state() != QProcess::NotRunning)
            shellexecutor::signalGroup(child->processId(), SIGTERM);
    const QDeadlineTimer deadline(grace);
    for (QProcess* child : children)
        if (child->state() != QProcess::NotRunning)
            child->waitForFinished(int(std::max<qint64>(0, deadline.remainingTime())));
    for (QProcess* child : children)
        if (child->state() != QProcess::NotRunning)
            shellexecutor::signalGroup(child->processId(), SIGKILL);
}

int ShellExecutor::runningChildCount() {
    int count = 0;
    for (QProcess* child : std::as_const(shellexecutor::runningChildren()))
        count += child->state() != QProcess::NotRunning ? 1 : 0;
    return count;
}

namespace {

struct ProcessOutcome {
    bool launched = false;
    QString launchError;
    int exitStatus = 0;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Shared between the process's signal handlers and the waiting coroutine.
struct RunState {
    bool done = false;
    ProcessOutcome outcome;
    std::coroutine_handle<> waiter;

    void finish(ProcessOutcome result) {
        if (done)
            return;
        done = true;
        outcome = std::move(result);
        if (auto handle = std::exchange(waiter, {})) {
            // Resume from the event loop, not from inside QProcess's own signal emission.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        }
    }
};

struct RunAwaiter {
    std::shared_ptr<RunState> state;

    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
    ProcessOutcome await_resume() { return std::move(state->outcome); }
};

// Starts the child. The QProcess has no parent and deletes itself once the child has exited
// (or failed to start), so nothing the caller does can kill a running child.
// With a time limit, a child still running then is killed with everything it started, and the
// run ends at once: a child stuck in the kernel (a hung network mount) may take its time to go.
RunAwaiter startChild(const QString& program, const QStringList& arguments,
                      const std::optional<QString>& directory, const QProcessEnvironment& environment,
                      std::chrono::milliseconds timeLimit, const CancellationHandle& cancellation) {
    auto state = std::make_shared<RunState>();
    auto* process = new QProcess;
    shellexecutor::endChildrenAtQuit();
    shellexecutor::runningChildren().insert(process);
    QObject::connect(process, &QObject::destroyed,
                     [process] { shellexecutor::runningChildren().remove(process); });
    if (cancellation)
        cancellation->adopt(process);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessEnvironment(environment);
    // A session of its own and so no controlling terminal: a child that asks for a password
    // (ssh, a credential helper) turns to the desktop's askpass helper or fails at once, instead
    // of waiting on the terminal the app was started from, where nobody sees the question.
    process->setChildProcessModifier([] { ::setsid(); });
    if (directory)
        process->setWorkingDirectory(*directory);

    QObject::connect(process, &QProcess::errorOccurred, process,
                     [state, process](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         ProcessOutcome outcome;
                         outcome.launched = false;
                         outcome.launchError = process->errorString();
                         process->deleteLater();
                         state->finish(std::move(outcome));
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [state, process](int exitCode, QProcess::ExitStatus) {
                         ProcessOutcome outcome;
                         outcome.launched = true;
                         // For a child killed by a signal Qt reports the signal number here.
                         outcome.exitStatus = exitCode;
                         outcome.standardOutput = process->readAllStandardOutput();
                         outcome.standardError = process->readAllStandardError();
                         process->deleteLater();
                         state->finish(std::move(outcome));
                     });
    process->start();
    if (timeLimit.count() > 0) {
        QTimer::singleShot(timeLimit, process, [state, process, timeLimit] {
            if (state->done)
                return;
            if (const qint64 pid = process->processId(); pid > 0)
                ::kill(-pid_t(pid), SIGKILL); // its own process group, from setsid()
            ProcessOutcome outcome;
            outcome.launched = true;
            outcome.exitStatus = SIGKILL;
            outcome.standardError =
                "Timed out after " + QByteArray::number(qint64(timeLimit.count() / 1000)) + " seconds";
            state->finish(std::move(outcome));
        });
    }
    return RunAwaiter{state};
}

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QCoro::Task<QByteArray> runChecked(QString program, QStringList arguments, std::optional<QString> directory,
                                   QProcessEnvironment environment, std::chrono::milliseconds timeLimit,
                                   CancellationHandle cancellation) {
    if (cancellation && cancellation->isCancelled())
        throw ShellError::cancelled(program);
    ProcessOutcome outcome =
        co_await startChild(program, arguments, directory, environment, timeLimit, cancellation);
    if (cancellation && cancellation->isCancelled())
        throw ShellError::cancelled(program);
    if (!outcome.launched)
        throw ShellError::launchFailed(program, outcome.launchError);
    if (outcome.exitStatus != 0) {
        // Some failures are told on standard output only (git's "nothing to commit"): with nothing
        // on standard error, that is the reason to show.
        const QByteArray& reason =
            outcome.standardError.trimmed().isEmpty() ? outcome.standardOutput : outcome.standardError;
        throw ShellError::nonZeroExit(outcome.exitStatus,
                                      strictUtf8(reason).value_or(QStringLiteral("Unknown error")));
    }
    co_return outcome.standardOutput;
}

QProcessEnvironment mergedEnvironment(const QProcessEnvironment& extra) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QStringList keys = extra.keys();
    for (const QString& key : keys)
        environment.insert(key, extra.value(key));
    return environment;
}

} // namespace

QString ShellExecutor::decodeOutput(const QByteArray& bytes) {
    return strictUtf8(bytes).value_or(QString()).trimmed();
}

QCoro::Task<QString> ShellExecutor::run(QString commandLine, std::optional<QString> directory) {
    const QString script =
        directory ? QStringLiteral("cd ") + shellQuoted(*directory) + QStringLiteral(" && ") + commandLine
                  : commandLine;
    // Arguments of co_await calls are named values: GCC 12 mishandles temporaries there.
    const QString bash = QStringLiteral("/bin/bash");
    const QStringList arguments{QStringLiteral("-c"), script};
    const std::optional<QString> noDirectory;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const std::chrono::milliseconds noTimeLimit{};
    const CancellationHandle noCancellation;
    const QByteArray output =
        co_await runChecked(bash, arguments, noDirectory, environment, noTimeLimit, noCancellation);
    co_return decodeOutput(output);
}

QCoro::Task<QString> ShellExecutor::runProgram(QString program, QStringList arguments,
                                               std::optional<QString> directory,
                                               QProcessEnvironment extraEnvironment) {
    const QProcessEnvironment environment = mergedEnvironment(extraEnvironment);
    const std::chrono::milliseconds noTimeLimit{};
    const CancellationHandle noCancellation;
    const QByteArray output =
        co_await runChecked(program, arguments, directory, environment, noTimeLimit, noCancellation);
    co_return decodeOutput(output);
}

QCoro::Task<QString> ShellExecutor::runProgramCancellable(QString program, QStringList arguments,
                                                          std::optional<QString> directory,
                                                          QProcessEnvironment extraEnvironment,
                                                          CancellationHandle cancellation) {
    const QProcessEnvironment environment = mergedEnvironment(extraEnvironment);
    const std::chrono::milliseconds noTimeLimit{};
    const QByteArray output =
        co_await runChecked(program, arguments, directory, environment, noTimeLimit, cancellation);
    co_return decodeOutput(output);
}

QCoro::Task<QByteArray> ShellExecutor::runProgramBytes(QString program, QStringList arguments,
                                                       std::optional<QString> directory,
                                                       QProcessEnvironment extraEnvironment) {
    const QProcessEnvironment environment = mergedEnvironment(extraEnvironment);
    const std::chrono::milliseconds noTimeLimit{};
    const CancellationHandle noCancellation;
    co_return co_await runChecked(program, arguments, directory, environment, noTimeLimit, noCancellation);
}

QCoro::Task<QByteArray> ShellExecutor::runProgramBytesWithin(QString program, QStringList arguments,
                                                             std::optional<QString> directory,
                                                             QProcessEnvironment extraEnvironment,
                                                             std::chrono::milliseconds timeLimit) {
    const QProcessEnvironment environment = mergedEnvironment(extraEnvironment);
    const CancellationHandle noCancellation;
    co_return co_await runChecked(program, arguments, directory, environment, timeLimit, noCancellation);
}

QCoro::Task<QString> ShellExecutor::run(QString commandLine) {
    return run(std::move(commandLine), std::nullopt);
}

QCoro::Task<QString> ShellExecutor::runProgram(QString program, QStringList arguments,
                                               std::optional<QString> directory) {
    return runProgram(std::move(program), std::move(arguments), std::move(directory), QProcessEnvironment());
}

QCoro::Task<QString> ShellExecutor::runProgram(QString program, QStringList arguments) {
    return runProgram(std::move(program), std::move(arguments), std::nullopt, QProcessEnvironment());
}

QCoro::Task<QByteArray> ShellExecutor::runProgramBytes(QString program, QStringList arguments,
                                                       std::optional<QString> directory) {
    return runProgramBytes(std::move(program), std::move(arguments), std::move(directory),
                           QProcessEnvironment());
}

QCoro::Task<QByteArray> ShellExecutor::runProgramBytes(QString program, QStringList arguments) {
    return runProgramBytes(std::move(program), std::move(arguments), std::nullopt, QProcessEnvironment());
}

} // namespace quorvel
