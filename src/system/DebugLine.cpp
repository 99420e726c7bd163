#include "system/DebugLine.h"

#include "system/LogText.h"

#include <cstdio>

namespace quorvel {

namespace {
DebugLineObserver& observerSlot() {
    static DebugLineObserver observer;
    return observer;
}
} // namespace

void printDebugLine(const QString& text) {
    // The lines carry outside text (paths, branch and session names, tool output): escaped, so
    // that one call is always exactly one line.
    const QString line = logText(text);
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    if (const auto& observer = observerSlot())
        observer(line);
}

DebugLineObserver setDebugLineObserver(DebugLineObserver observer) {
    DebugLineObserver previous = std::move(observerSlot());
    observerSlot() = std::move(observer);
    return previous;
}

} // namespace quorvel
