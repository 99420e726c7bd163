#pragma once

#include "model/SettingsKeys.h"
#include <QHashFunctions>
#include <QList>
#include <QVariant>

#include <optional>

namespace quorvel {

// How many lines an embedded terminal keeps; the raw value is the number of lines.
enum class TerminalScrollbackOption { lines5000, lines10000, lines20000 };

QList<TerminalScrollbackOption> allTerminalScrollbackOptions();
int scrollbackLines(TerminalScrollbackOption option);
// Exactly 5000, 10000 or 20000; any other number gives none.
std::optional<TerminalScrollbackOption> terminalScrollbackOptionFromLines(qint64 lines);
// The configured option (pass the value stored under "terminalScrollbackLines"): 20000 and 10000
// give their option; every other number, and nothing stored, give 5000 lines.
TerminalScrollbackOption terminalScrollbackOptionFromStored(const QVariant& stored);

inline size_t qHash(TerminalScrollbackOption option, size_t seed = 0) noexcept {
    return ::qHash(scrollbackLines(option), seed);
}

} // namespace quorvel
