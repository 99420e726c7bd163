#pragma once

#include <QString>
#include <Qt>

#include <vterm_keycodes.h>

namespace quorvel {

class TerminalEmulator;

// Qt's Shift, Ctrl and Alt as libvterm modifier bits (Meta is not a terminal modifier).
VTermModifier vtermModifiers(Qt::KeyboardModifiers modifiers);

// Turns a key press into terminal input the way xterm does: cursor and editing keys, F1-F12
// and Enter/Tab/Backspace/Escape with their Shift/Ctrl/Alt forms (in the cursor-key mode the
// program chose), Ctrl+letter and the classic Ctrl+symbol control characters, Alt as Meta
// (an Escape prefix), and plain text. Returns false when the key sends nothing.
bool encodeKeyPress(TerminalEmulator& emulator, int key, Qt::KeyboardModifiers modifiers,
                    const QString& text);

} // namespace quorvel
