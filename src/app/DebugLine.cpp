#include "app/DebugLine.h"

#include <cstdio>

namespace quorvel {

namespace {
DebugLineObserver& observerSlot() {
    static DebugLineObserver observer;
    return observer;
}
} // namespace

void printDebugLine(const QString& line) {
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
