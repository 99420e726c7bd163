#pragma once

#include <QString>

namespace quorvel {

class TerminalEmulator;

// Empty when both emulators show the same cursor, screen and history (characters, widths,
// styles); otherwise where they first differ.
QString terminalDifference(const TerminalEmulator& actual, const TerminalEmulator& expected);

} // namespace quorvel
