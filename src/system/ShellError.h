#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace quorvel {

// Failure of a child process run by ShellExecutor: either it ran and exited with a status other
// than 0, or it could not be started at all.
class ShellError : public std::exception {
public:
    enum class Kind { nonZeroExit, launchFailed, cancelled };

    // The command ran and ended with `exitStatus` (the signal number when it was killed);
    // `errorText` is its standard error as captured.
    static ShellError nonZeroExit(int exitStatus, QString errorText);
    // The program could not be started; `reason` is the system's explanation.
    static ShellError launchFailed(QString program, QString reason);
    // The caller stopped the run (ProcessCancellation) before or while `program` ran.
    static ShellError cancelled(QString program);

    Kind kind() const { return m_kind; }
    int exitStatus() const { return m_exitStatus; }
    // Standard error of a non-zero exit; the system's reason for a launch failure.
    QString errorText() const { return m_errorText; }
    QString program() const { return m_program; }

    // "Command failed with exit code N: <stderr>", "Could not start <program>: <reason>" or
    // "<program> was stopped.".
    QString description() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    ShellError(Kind kind, int exitStatus, QString errorText, QString program);

    Kind m_kind;
    int m_exitStatus = 0;
    QString m_errorText;
    QString m_program;
    QByteArray m_what;
};

} // namespace quorvel
