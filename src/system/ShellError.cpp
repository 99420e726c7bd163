#include "system/ShellError.h"

#include <utility>

namespace quorvel {

ShellError::ShellError(Kind kind, int exitStatus, QString errorText, QString program)
    : m_kind(kind)
    , m_exitStatus(exitStatus)
    , m_errorText(std::move(errorText))
    , m_program(std::move(program)) {
    m_what = description().toUtf8();
}

ShellError ShellError::nonZeroExit(int exitStatus, QString errorText) {
    return ShellError(Kind::nonZeroExit, exitStatus, std::move(errorText), {});
}

ShellError ShellError::launchFailed(QString program, QString reason) {
    return ShellError(Kind::launchFailed, -1, std::move(reason), std::move(program));
}

ShellError ShellError::cancelled(QString program) {
    return ShellError(Kind::cancelled, -1, {}, std::move(program));
}

QString ShellError::description() const {
    if (m_kind == Kind::cancelled)
        return QStringLiteral("%1 was stopped.").arg(m_program);
    if (m_kind == Kind::launchFailed)
        return QStringLiteral("Could not start %1: %2").arg(m_program, m_errorText);
    return QStringLiteral("Command failed with exit code ") + QString::number(m_exitStatus) +
           QStringLiteral(": ") + m_errorText;
}

} // namespace quorvel
