#pragma once

#include <QString>

#include <functional>

namespace quorvel {

// The trace lines of the app core and its services ("[Links] …", "🔵 [ResolveLinks] …") go to
// standard output, one per call, with line breaks and other control characters escaped
// (`logText`). An observer (tests) sees every line as it is printed.
void printDebugLine(const QString& line);

using DebugLineObserver = std::function<void(const QString&)>;
// Installs `observer` (none to remove it) and returns the previous one.
DebugLineObserver setDebugLineObserver(DebugLineObserver observer);

} // namespace quorvel
