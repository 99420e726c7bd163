#include "model/TerminalScrollbackOption.h"

#include "model/StoredValues.h"

namespace quorvel {

QList<TerminalScrollbackOption> allTerminalScrollbackOptions() {
    return {TerminalScrollbackOption::lines5000, TerminalScrollbackOption::lines10000,
            TerminalScrollbackOption::lines20000};
}

int scrollbackLines(TerminalScrollbackOption option) {
    switch (option) {
    case TerminalScrollbackOption::lines5000:
        return 5000;
    case TerminalScrollbackOption::lines10000:
        return 10000;
    case TerminalScrollbackOption::lines20000:
        return 20000;
    }
    return 5000;
}

std::optional<TerminalScrollbackOption> terminalScrollbackOptionFromLines(qint64 lines) {
    for (TerminalScrollbackOption option : allTerminalScrollbackOptions()) {
        if (scrollbackLines(option) == lines)
            return option;
    }
    return std::nullopt;
}

TerminalScrollbackOption terminalScrollbackOptionFromStored(const QVariant& stored) {
    switch (storedInteger(stored).value_or(0)) {
    case 20000:
        return TerminalScrollbackOption::lines20000;
    case 10000:
        return TerminalScrollbackOption::lines10000;
    default:
        return TerminalScrollbackOption::lines5000;
    }
}

} // namespace quorvel
