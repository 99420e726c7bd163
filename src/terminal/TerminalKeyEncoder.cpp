#include "terminal/TerminalKeyEncoder.h"

#include "terminal/TerminalEmulator.h"

#include <optional>

namespace quorvel {

namespace {

std::optional<VTermKey> specialKey(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VTERM_KEY_ENTER;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VTERM_KEY_TAB;
    case Qt::Key_Backspace:
        return VTERM_KEY_BACKSPACE;
    case Qt::Key_Escape:
        return VTERM_KEY_ESCAPE;
    case Qt::Key_Up:
        return VTERM_KEY_UP;
    case Qt::Key_Down:
        return VTERM_KEY_DOWN;
    case Qt::Key_Left:
        return VTERM_KEY_LEFT;
    case Qt::Key_Right:
        return VTERM_KEY_RIGHT;
    case Qt::Key_Insert:
        return VTERM_KEY_INS;
    case Qt::Key_Delete:
        return VTERM_KEY_DEL;
    case Qt::Key_Home:
        return VTERM_KEY_HOME;
    case Qt::Key_End:
        return VTERM_KEY_END;
    case Qt::Key_PageUp:
        return VTERM_KEY_PAGEUP;
    case Qt::Key_PageDown:
        return VTERM_KEY_PAGEDOWN;
    default:
        break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return static_cast<VTermKey>(VTERM_KEY_FUNCTION(key - Qt::Key_F1 + 1));
    return std::nullopt;
}

// The control character of Ctrl+key in xterm's classic encoding.
std::optional<char> controlCharacter(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<char>(key - Qt::Key_A + 1);
    switch (key) {
    case Qt::Key_At:
    case Qt::Key_Space:
    case Qt::Key_2:
        return '\x00';
    case Qt::Key_BracketLeft:
    case Qt::Key_3:
        return '\x1b';
    case Qt::Key_Backslash:
    case Qt::Key_4:
        return '\x1c';
    case Qt::Key_BracketRight:
    case Qt::Key_5:
        return '\x1d';
    case Qt::Key_AsciiCircum:
    case Qt::Key_6:
        return '\x1e';
    case Qt::Key_Underscore:
    case Qt::Key_7:
    case Qt::Key_Slash:
    case Qt::Key_Minus:
        return '\x1f';
    case Qt::Key_8:
    case Qt::Key_Question:
        return '\x7f';
    default:
        return std::nullopt;
    }
}

} // namespace

VTermModifier vtermModifiers(Qt::KeyboardModifiers modifiers) {
    int mods = VTERM_MOD_NONE;
    if (modifiers & Qt::ShiftModifier)
        mods |= VTERM_MOD_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mods |= VTERM_MOD_CTRL;
    if (modifiers & Qt::AltModifier)
        mods |= VTERM_MOD_ALT;
    return static_cast<VTermModifier>(mods);
}

bool encodeKeyPress(TerminalEmulator& emulator, int key, Qt::KeyboardModifiers modifiers,
                    const QString& text) {
    int mods = vtermModifiers(modifiers);
    const bool ctrl = mods & VTERM_MOD_CTRL;
    const bool alt = mods & VTERM_MOD_ALT;
    const QByteArray metaPrefix = alt ? QByteArrayLiteral("\x1b") : QByteArray();

    if (key == Qt::Key_Backtab)
        mods |= VTERM_MOD_SHIFT;
    if (key == Qt::Key_Backspace && ctrl) {
        // Ctrl+Backspace erases a word in most line editors as ^H.
        emulator.sendBytes(metaPrefix + QByteArrayLiteral("\x08"));
        return true;
    }
    if ((modifiers & Qt::KeypadModifier) && key == Qt::Key_Enter) {
        emulator.key(VTERM_KEY_KP_ENTER, static_cast<VTermModifier>(mods));
        return true;
    }
    if (const auto special = specialKey(key)) {
        emulator.key(*special, static_cast<VTermModifier>(mods));
        return true;
    }
    if (ctrl) {
        if (const auto control = controlCharacter(key)) {
            emulator.sendBytes(metaPrefix + QByteArray(1, *control));
            return true;
        }
    }
    if (text.isEmpty())
        return false;
    // Text as typed (Ctrl with a key that has no control character sends the text itself).
    emulator.sendBytes(metaPrefix + text.toUtf8());
    return true;
}

} // namespace quorvel
