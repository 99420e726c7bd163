#pragma once

#include "system/ShellError.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class QProcess;

namespace quorvel {

// Lets a caller stop the children of the runs it handed this to (a commit whose hook hangs):
// cancel() ends each running child's whole process group, SIGTERM first so git can remove its lock
// files, SIGKILL for what is still there after a grace period. A run started after cancel()
// does not start. Main thread only.
class ProcessCancellation {
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }

    // The children of this handle now running (for ShellExecutor).
    void adopt(QProcess* process);

private:
    bool m_cancelled = false;
    QList<QPointer<QProcess>> m_running;
};
using CancellationHandle = std::shared_ptr<ProcessCancellation>;

// Runs child processes without blocking the calling (main) thread. Each run owns its process
// until the child exits; both output streams are read while it runs, so a child that writes
// more than a pipe holds never stalls. An abandoned caller never kills the child; only a
// ProcessCancellation or the application's quit (endAllChildren) does.
//
// Success gives the standard output; a status other than 0 throws ShellError::nonZeroExit with
// the status and the standard error (the standard output when nothing was written to standard
// error); a program that cannot start throws ShellError::launchFailed. Every child runs in a
// session of its own, without a controlling terminal.
class ShellExecutor {
public:
    // Runs `commandLine` with "/bin/bash -c". With a directory (an empty one included) the
    // command line becomes "cd <quoted directory> && <commandLine>", so it runs only when the
    // directory can be entered. Returns standard output decoded as UTF-8 (empty when it is not
    // valid UTF-8), trimmed of white space and line breaks at both ends.
    static QCoro::Task<QString> run(QString commandLine, std::optional<QString> directory);
    static QCoro::Task<QString> run(QString commandLine);

    // Runs `program` with `arguments` directly, no shell involved: for fixed tools such as git,
    // so that no outside text is ever parsed by a shell. The child gets the application's
    // environment plus `extraEnvironment`, runs in `directory` when one is given, and reads
    // nothing from standard input. Same result and errors as run(); a directory that does not
    // exist makes the launch fail.
    static QCoro::Task<QString> runProgram(QString program, QStringList arguments,
                                           std::optional<QString> directory,
                                           QProcessEnvironment extraEnvironment);
    static QCoro::Task<QString> runProgram(QString program, QStringList arguments,
                                           std::optional<QString> directory);
    static QCoro::Task<QString> runProgram(QString program, QStringList arguments);
    // As above; `cancellation` can stop the child, and the run then throws ShellError::cancelled.
    static QCoro::Task<QString> runProgramCancellable(QString program, QStringList arguments,
                                                      std::optional<QString> directory,
                                                      QProcessEnvironment extraEnvironment,
                                                      CancellationHandle cancellation);

    // As runProgram(), but gives the standard output untouched (for NUL-separated output).
    static QCoro::Task<QByteArray> runProgramBytes(QString program, QStringList arguments,
                                                   std::optional<QString> directory,
                                                   QProcessEnvironment extraEnvironment);
    static QCoro::Task<QByteArray> runProgramBytes(QString program, QStringList arguments,
                                                   std::optional<QString> directory);
    static QCoro::Task<QByteArray> runProgramBytes(QString program, QStringList arguments);
    // As runProgramBytes(), with a time limit: a child still running after `timeLimit` is killed
    // (with what it started) and the run throws ShellError::nonZeroExit with the signal's number.
    static QCoro::Task<QByteArray> runProgramBytesWithin(QString program, QStringList arguments,
                                                         std::optional<QString> directory,
                                                         QProcessEnvironment extraEnvironment,
                                                         std::chrono::milliseconds timeLimit);
    // The shorter forms are plain functions, not default arguments: a default argument would be a
    // temporary inside the caller's co_await, which GCC 12 mishandles.

    // The text ShellExecutor makes of a child's standard output: strict UTF-8, trimmed.
    static QString decodeOutput(const QByteArray& bytes);

    // Ends every child still running, with what it started (its process group): SIGTERM, then
    // SIGKILL for what is left after `grace`. Runs when the application quits, so that no git (nor
    // a hook it runs) outlives the app; it never waits longer than `grace`.
    static void endAllChildren(std::chrono::milliseconds grace);
    // How many children are running now.
    static int runningChildCount();
};

} // namespace quorvel
