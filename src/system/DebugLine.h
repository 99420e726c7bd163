#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace quorvel {

// The trace lines of the app core and its services ("[Links] …", "🔵 [ResolveLinks] …"), one per
// call, with line breaks and other control characters escaped (`logText`). They are debug messages
// of the logging category named after their tag ("com.tavrik.Quorvel.Links"; untagged lines:
// "com.tavrik.Quorvel.Debug"), off unless QT_LOGGING_RULES turns them on. An observer (tests)
// sees every line, whether logged or not.
void printDebugLine(const QString& line);

// The logging category of lines tagged `tag` (without its brackets; empty for none).
QString debugLineCategoryName(const QByteArray& tag);

using DebugLineObserver = std::function<void(const QString&)>;
// Installs `observer` (none to remove it) and returns the previous one.
DebugLineObserver setDebugLineObserver(DebugLineObserver observer);

} // namespace quorvel
