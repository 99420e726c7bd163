#include "support/TerminalScreens.h"

#include "terminal/TerminalEmulator.h"

#include <cstring>
#include <vector>

namespace quorvel {

namespace terminal_screens {

bool sameCell(const VTermScreenCell& a, const VTermScreenCell& b) {
    for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL; ++k) {
        if (a.chars[k] != b.chars[k])
            return false;
        if (a.chars[k] == 0 || a.chars[k] == static_cast<uint32_t>(-1))
            break;
    }
    return a.width == b.width && std::memcmp(&a.attrs, &b.attrs, sizeof a.attrs) == 0 &&
           std::memcmp(&a.fg, &b.fg, sizeof a.fg) == 0 && std::memcmp(&a.bg, &b.bg, sizeof a.bg) == 0;
}

} // namespace terminal_screens

QString terminalDifference(const TerminalEmulator& actual, const TerminalEmulator& expected) {
    if (actual.cursor().row != expected.cursor().row || actual.cursor().col != expected.cursor().col)
        return QStringLiteral("cursor (%1,%2) instead of (%3,%4)")
            .arg(actual.cursor().row)
            .arg(actual.cursor().col)
            .arg(expected.cursor().row)
            .arg(expected.cursor().col);
    if (actual.lineCount() != expected.lineCount())
        return QStringLiteral("%1 lines instead of %2").arg(actual.lineCount()).arg(expected.lineCount());
    std::vector<VTermScreenCell> a;
    std::vector<VTermScreenCell> b;
    for (int line = 0; line < actual.lineCount(); ++line) {
        actual.line(line, a);
        expected.line(line, b);
        for (size_t column = 0; column < a.size(); ++column) {
            if (!terminal_screens::sameCell(a[column], b[column]))
                return QStringLiteral("line %1 column %2: \"%3\" instead of \"%4\"")
                    .arg(line)
                    .arg(column)
                    .arg(actual.lineText(line), expected.lineText(line));
        }
    }
    return {};
}

} // namespace quorvel
