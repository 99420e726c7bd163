#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include "system/ShellExecutor.h"

#include <chrono>
#include <optional>

// Runs the git program (never through a shell) with the environment every git child gets:
// the C locale, so output parsing does not depend on the user's language, no credential prompt,
// and nothing on standard input. An empty working folder or one that does not exist is refused
// before any child starts.
namespace quorvel::gitcommand {

QProcessEnvironment gitEnvironment(bool readOnly);

// A read-only query. Never throws: any failure gives none. Takes no optional locks, so it never
// gets in the way of a commit running at the same time. While the same query for the same
// working copy is still running (a stale lock, a slow network mount), a new call waits for that
// one's result instead of starting another git process.
// A query still running after queryTimeLimit() (20 seconds unless set) is ended and gives none,
// so one stuck working copy (a hung network mount, a lock) holds up nothing that waits for it.
QCoro::Task<std::optional<QByteArray>> query(QString directory, QStringList arguments);
std::chrono::milliseconds queryTimeLimit();
void setQueryTimeLimit(std::chrono::milliseconds limit);

// As query(), decoded as UTF-8 and trimmed as ShellExecutor does.
QCoro::Task<std::optional<QString>> queryText(QString directory, QStringList arguments);

// A command that changes the working copy or the remote: throws ShellError on failure (a refused
// working folder is a launchFailed error naming git) and gives the trimmed standard output.
QCoro::Task<QString> action(QString directory, QStringList arguments, QProcessEnvironment extraEnvironment);
// As above; `cancellation` can stop git and what it started (a hook), which throws
// ShellError::cancelled.
QCoro::Task<QString> action(QString directory, QStringList arguments, QProcessEnvironment extraEnvironment,
                            CancellationHandle cancellation);
// As above with no extra environment. (An overload, not a default argument: a default would be a
// temporary inside the caller's co_await, which GCC 12 mishandles.)
QCoro::Task<QString> action(QString directory, QStringList arguments);

} // namespace quorvel::gitcommand
